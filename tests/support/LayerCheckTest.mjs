// The layer check (scripts/check-layers.mjs) on small trees: it must refuse an include that
// points up, a file of no layer, a CMake link hidden behind if(TARGET) and a target using a
// library it does not link, and accept the rest.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const script = path.join(repo, 'scripts/check-layers.mjs');

// A tree with the real layer table and the given files.
function tree(files) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'layers-'));
  fs.mkdirSync(path.join(dir, 'docs'));
  fs.copyFileSync(path.join(repo, 'docs/layers.json'), path.join(dir, 'docs/layers.json'));
  for (const [name, text] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
    fs.writeFileSync(path.join(dir, name), text);
  }
  return dir;
}

function check(files, targets = null) {
  const dir = tree(files);
  try {
    const extra = [];
    if (targets) {
      fs.writeFileSync(path.join(dir, 'targets.json'), JSON.stringify(targets.map((t) => ({ ...t, dir }))));
      extra.push('--targets', path.join(dir, 'targets.json'));
    }
    const r = spawnSync(process.execPath, [script, dir, ...extra], { encoding: 'utf8' });
    return { code: r.status, out: r.stdout + r.stderr };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

const base = {
  'src/platform/core/Log.h': '#pragma once\n#include <string>\n',
  'src/board/BoardScript.h': '#pragma once\n#include "platform/core/Log.h"\n',
  'src/shell/ServerConfig.h': '#pragma once\n',
  'src/account/AuthManager.cpp': '#include "shell/ServerConfig.h"\n#include "missing/Header.h"\n',
  'src/match/NetManager.h': '#pragma once\n#include "board/BoardScript.h"\n',
  'src/main.cpp': '#include "match/NetManager.h"\n#include "gallery/Gallery.h"\n',
  'tools/gallery/Gallery.h': '#pragma once\n#include "match/NetManager.h"\n',
  'CMakeLists.txt': 'if(CARROM_BUILD_TESTS)\nendif()\n',
};

test('a tree whose includes point down passes', () => {
  const r = check(base);
  assert.equal(r.code, 0, r.out);
});

test('an include of a layer above fails and names the file, the line and both layers', () => {
  const r = check({ ...base, 'src/platform/core/Log.h': '#pragma once\n#include "board/BoardScript.h"\n' });
  assert.equal(r.code, 1);
  assert.match(r.out, /src\/platform\/core\/Log\.h:2: includes "board\/BoardScript\.h" of layer "board" from layer "platform"/);
});

test('the match display sits below practice, the rest of the match above it', () => {
  const display = { ...base, 'src/match/EventBannerUI.h': '#pragma once\n', 'src/practice/P.cpp': '#include "match/EventBannerUI.h"\n' };
  assert.equal(check(display).code, 0);
  const r = check({ ...display, 'src/practice/P.cpp': '#include "match/NetManager.h"\n' });
  assert.equal(r.code, 1);
  assert.match(r.out, /src\/practice\/P\.cpp:1: .*layer "match" from layer "practice"/);
});

test('a file in no layer fails', () => {
  const r = check({ ...base, 'src/elsewhere/X.cpp': '\n' });
  assert.equal(r.code, 1);
  assert.match(r.out, /src\/elsewhere\/X\.cpp:1: belongs to no layer/);
});

test('a link hidden behind if(TARGET) fails', () => {
  const r = check({ ...base, 'src/board/board.cmake': 'if(TARGET carrom)\n  target_link_libraries(carrom PRIVATE x)\nendif()\n' });
  assert.equal(r.code, 1);
  assert.match(r.out, /src\/board\/board\.cmake:1: links by "if\(TARGET/);
});

test('a target that includes a library it does not link fails; linking it passes', () => {
  const files = { ...base, 'src/platform/core/Log.cpp': '#include "platform/core/Log.h"\n', 'src/board/BoardScript.cpp': '#include "board/BoardScript.h"\n' };
  const core = { name: 'carrom_core', sources: ['src/platform/core/Log.cpp'], links: [] };
  const board = (links) => ({ name: 'carrom_board', sources: ['src/board/BoardScript.cpp'], links });
  const r = check(files, [core, board([])]);
  assert.equal(r.code, 1);
  assert.match(r.out, /src\/board\/BoardScript\.h:2: includes "platform\/core\/Log\.h" of carrom_core, which carrom_board does not link/);
  assert.equal(check(files, [core, board(['carrom_core'])]).code, 0);
});
