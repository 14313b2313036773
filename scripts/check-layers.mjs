#!/usr/bin/env node
// Checks the layer rules of docs/architecture.md on a source tree (the repository by default,
// or the folder given as the first argument):
//  - no file under src/ or tools/ includes a header of a layer above its own (docs/layers.json);
//  - every such file belongs to a layer;
//  - no CMake file links a library only `if(TARGET ...)` it exists, which hides a missing one.
// Prints each breach as "file:line: ..." and exits 1 when there is one.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(process.argv[2] ?? path.join(path.dirname(fileURLToPath(import.meta.url)), '..'));
const table = JSON.parse(fs.readFileSync(path.join(root, 'docs/layers.json'), 'utf8')).layers;
const SKIP = new Set(['node_modules', 'build', '.git', 'server']);

function walk(dir, keep, out = []) {
  if (!fs.existsSync(dir)) return out;
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    if (SKIP.has(entry.name)) continue;
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) walk(full, keep, out);
    else if (keep(entry.name)) out.push(full);
  }
  return out;
}

const rel = (full) => path.relative(root, full).split(path.sep).join('/');

// The layer's index and name, by the longest matching path prefix.
function layerOf(file) {
  let best = null;
  table.forEach((layer, index) => {
    for (const prefix of layer.paths)
      if (file.startsWith(prefix) && (!best || prefix.length > best.prefix.length))
        best = { index, name: layer.name, prefix };
  });
  return best;
}

// Our header an include names, or null for a system or library header.
function resolveInclude(fromFile, name) {
  for (const base of ['src', 'tools', path.posix.dirname(fromFile)]) {
    const candidate = path.posix.normalize(path.posix.join(base, name));
    if (fs.existsSync(path.join(root, candidate))) return candidate;
  }
  return null;
}

const breaches = [];
const sources = [...walk(path.join(root, 'src'), (n) => /\.(h|cpp)$/.test(n)),
                 ...walk(path.join(root, 'tools'), (n) => /\.(h|cpp)$/.test(n))].map(rel).sort();
for (const file of sources) {
  const own = layerOf(file);
  if (!own) {
    breaches.push(`${file}:1: belongs to no layer (add its folder to docs/layers.json)`);
    continue;
  }
  fs.readFileSync(path.join(root, file), 'utf8').split('\n').forEach((line, i) => {
    const m = /^\s*#\s*include\s*"([^"]+)"/.exec(line);
    if (!m) return;
    const target = resolveInclude(file, m[1]);
    const theirs = target && layerOf(target);
    if (theirs && theirs.index > own.index)
      breaches.push(`${file}:${i + 1}: includes "${m[1]}" of layer "${theirs.name}" from layer "${own.name}" below it`);
  });
}

const cmakeFiles = walk(root, (n) => n === 'CMakeLists.txt' || n.endsWith('.cmake')).map(rel).sort();
for (const file of cmakeFiles) {
  fs.readFileSync(path.join(root, file), 'utf8').split('\n').forEach((line, i) => {
    if (/^\s*if\s*\(\s*(NOT\s+)?TARGET\b/i.test(line))
      breaches.push(`${file}:${i + 1}: links by "if(TARGET ...)", which hides a missing library; link it where it is known to exist (the program: src/CMakeLists.txt)`);
  });
}

for (const b of breaches) console.error(b);
if (breaches.length) {
  console.error(`layers: ${breaches.length} breach(es); the rules are in docs/architecture.md`);
  process.exit(1);
}
console.log(`layers: ${sources.length} sources and ${cmakeFiles.length} CMake files follow the layer order`);
