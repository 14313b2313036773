#!/usr/bin/env bash
# Fails when a C++ file of the repository is not formatted as .clang-format says; lists them.
# Fix with: clang-format -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "format: clang-format is not installed"; exit 1; }
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- \
    'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h' \
    'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h' | grep -v '/node_modules/' || true)
else
  mapfile -t files < <(find src tests tools bench fuzz -path '*/node_modules' -prune -o \
    \( -name '*.cpp' -o -name '*.h' \) -type f -print)
fi
# One clang-format run over every file; each file that would change is named in its diagnostics.
mapfile -t drift < <(printf '%s\0' "${files[@]}" | xargs -0 -r clang-format --dry-run --Werror 2>&1 |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if ((${#drift[@]})); then
  printf '%s\n' "${drift[@]}"
  echo "format: ${#drift[@]} of ${#files[@]} files differ from .clang-format (clang-format -i them)"
  exit 1
fi
echo "format: ${#files[@]} files follow .clang-format"
