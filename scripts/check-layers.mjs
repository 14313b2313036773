#!/usr/bin/env node
// Checks the layer rules of docs/architecture.md on a source tree (the repository by default,
// or the folder given as the first argument):
//  - no file under src/ or tools/ includes a header of a layer above its own (docs/layers.json);
//  - every such file belongs to a layer;
//  - no CMake file links a library only `if(TARGET ...)` it exists, which hides a missing one;
//  - with --targets FILE (the build's carrom-targets.json: each target's sources and direct
//    links), every target of src/ or tools/ links each library whose headers its files include.
// Prints each breach as "file:line: ..." and exits 1 when there is one.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const args = process.argv.slice(2);
const targetsAt = args.indexOf('--targets');
const targetsFile = targetsAt >= 0 ? args.splice(targetsAt, 2)[1] : null;
const root = path.resolve(args[0] ?? path.join(path.dirname(fileURLToPath(import.meta.url)), '..'));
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
const includesOf = new Map();  // file -> [{line, name, target}]
const sources = [...walk(path.join(root, 'src'), (n) => /\.(h|cpp)$/.test(n)),
                 ...walk(path.join(root, 'tools'), (n) => /\.(h|cpp)$/.test(n))].map(rel).sort();
for (const file of sources) {
  const own = layerOf(file);
  if (!own) {
    breaches.push(`${file}:1: belongs to no layer (add its folder to docs/layers.json)`);
    continue;
  }
  const found = [];
  includesOf.set(file, found);
  fs.readFileSync(path.join(root, file), 'utf8').split('\n').forEach((line, i) => {
    const m = /^\s*#\s*include\s*"([^"]+)"/.exec(line);
    if (!m) return;
    const target = resolveInclude(file, m[1]);
    if (target) found.push({ line: i + 1, name: m[1], target });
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

// A library whose header a target's files include must be one the target links itself, not one
// it happens to get through another library.
if (targetsFile) {
  const targets = JSON.parse(fs.readFileSync(targetsFile, 'utf8'));
  const inTree = (f) => f.startsWith('src/') || f.startsWith('tools/');
  const owner = new Map();
  for (const t of targets) {
    t.files = t.sources.map((s) => rel(path.resolve(t.dir, s))).filter(inTree);
    for (const f of t.files) owner.set(f, t.name);
  }
  const ownerOf = (header) => owner.get(header) ?? owner.get(header.replace(/\.h$/, '.cpp'));
  for (const t of targets) {
    const reported = new Set();
    for (const f of t.files) {
      const own = [f, f.replace(/\.cpp$/, '.h')].filter((x, i) => i === 0 || (x !== f && ownerOf(x) === t.name));
      for (const g of own) {
        for (const inc of includesOf.get(g) ?? []) {
          const lib = ownerOf(inc.target);
          if (!lib || lib === t.name || t.links.includes(lib) || reported.has(lib)) continue;
          reported.add(lib);
          breaches.push(`${g}:${inc.line}: includes "${inc.name}" of ${lib}, which ${t.name} does not link`);
        }
      }
    }
  }
}

for (const b of breaches) console.error(b);
if (breaches.length) {
  console.error(`layers: ${breaches.length} breach(es); the rules are in docs/architecture.md`);
  process.exit(1);
}
console.log(`layers: ${sources.length} sources and ${cmakeFiles.length} CMake files follow the layer order`);
