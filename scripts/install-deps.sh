#!/usr/bin/env bash
# Installs the Debian packages the client, its tests and the reference server need.
# Idempotent: returns at once when everything is already present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache clang clang-format libclang-rt-14-dev
  libbox2d-dev libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core
  libcurl4-openssl-dev libboost-dev libssl-dev libmsgpack-cxx-dev nlohmann-json3-dev
  libsecret-1-dev libstb-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  nodejs npm xvfb
  libpq-dev postgresql redis-server
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# Node and npm may come from outside Debian (e.g. nodesource); accept them if present.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [[ "$p" == nodejs || "$p" == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]}")
fi

if ((${#missing[@]} == 0)); then
  exit 0
fi

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
