// The picture's geometry for any run, under Node.js: web/convergence_picture.js
// draws what whole runs of the program give the page (tests/dialogue/
// drawn_runs, the program's own samples and counts), finished, stopped
// half-way, still running and failed, at the page's widths and the export's
// (and runs whose names crowd, at every width from 280 to 1000 px);
// each picture must be drawn within a second, every coordinate finite and
// inside the picture, and no two labels may meet (by the widths the picture
// takes for its texts; chromium checks the rendered boxes). The runs: a table
// of extreme ones (E from 4.9e-324 to 0.999, x from -0.9999999999999999 to
// 0.9999999999999999 with 0, +-1e-300 and +-2^-1074, N from 1 to 2^31 - 1;
// runs that fail, settle, reach a zero deviation) and random ones.
//
//   node tests/web/picture_geometry_test.js build/default/drawn_runs
// LNSERIES_PICTURE_SEED repeats a random draw (each failure names its seed).
'use strict';
const {test} = require('node:test');
const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const helper = path.resolve(process.argv[2]);
const picture = vm.createContext({});
vm.runInContext(fs.readFileSync(path.join(__dirname, '../../web/convergence_picture.js'), 'utf8'), picture);

// Whole runs through the helper: [{input, run, samples, counts, status}].
function runs(inputs) {
  const out = execFileSync(helper, {input: inputs.map((r) => r.join(' ')).join('\n') + '\n',
                                    maxBuffer: 1 << 28, encoding: 'utf8'});
  return out.trim().split('\n').map((line, i) => Object.assign({input: inputs[i].join(' ')}, JSON.parse(line)));
}

const X = ['-0.9999999999999999', '-0.9', '-1e-300', '-4.9406564584124654e-324', '0', '4.9406564584124654e-324',
           '1e-300', '0.5', '0.9999999999', '0.9999999999999999'];
const E = ['4.9e-324', '2.5e-323', '1e-300', '1e-12', '0.5', '0.999'];
// N = 2^31 - 1 where the sum settles early (or is exact), and once where it
// walks all of its terms (a few seconds).
const SETTLING = new Set(['-0.9', '-1e-300', '-4.9406564584124654e-324', '0', '4.9406564584124654e-324', '1e-300', '0.5']);
const EXTREME = [];
for (const x of X) {
  for (const e of E) {
    for (const n of [1, 5, 300, 100000]) EXTREME.push([x, n, e]);
    if (SETTLING.has(x)) EXTREME.push([x, 2147483647, e]);
  }
}
EXTREME.push(['0.9999999999999999', 2147483647, '0.999']);

// Random runs from a seeded generator: x uniform, tiny, or near +-1 (to
// 1 - 1e-5, so that no run takes long: the table has the longest ones); N up
// to a million; E from 4.9e-324 to 0.999, even in its logarithm.
function randomRuns(seed, count) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6D2B79F5) >>> 0;
    let t = Math.imul(state ^ (state >>> 15), 1 | state);
    t ^= t + Math.imul(t ^ (t >>> 7), 61 | t);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const list = [];
  for (let i = 0; i < count; ++i) {
    const sign = next() < 0.5 ? -1 : 1;
    const form = next();
    const x = form < 0.4 ? 2 * next() - 1 : form < 0.7 ? sign * (1 - 10 ** (-1 - 4 * next())) : sign * 10 ** (-323 * next());
    const n = Math.max(1, Math.floor(10 ** (6 * next())));
    const e = Math.min(0.999, Math.max(4.9e-324, 10 ** (-323.3 * next())));
    list.push([String(x), n, String(e)]);
  }
  return list;
}

// The pictures of a run: finished (or failed), stopped half-way with the
// counts reported by then, still running at a third, at each width.
function views(r) {
  const counts = Object.fromEntries(r.counts.map((c) => [c.sum, c.count]));
  const end = r.counts.length === 3 ? 'done' : 'failed';
  const half = r.samples.slice(0, Math.ceil(r.samples.length / 2));
  const last = half.length ? half[half.length - 1].count : 0;
  const before = Object.fromEntries(r.counts.filter((c) => c.count <= last).map((c) => [c.sum, c.count]));
  return [
    {run: r.run, samples: r.samples, counts, end},
    {run: r.run, samples: half, counts: before, end: 'stopped'},
    {run: r.run, samples: r.samples.slice(0, Math.ceil(r.samples.length / 3)), counts: {}, end: 'running'},
  ];
}

const WIDTHS = [[280, false], [320, false], [640, false], [960, true]];
const NUMBERS = ['x', 'y', 'x1', 'y1', 'x2', 'y2', 'cx', 'cy'];

// The points of a path's d (M, L, l, h, z), absolute.
function pathPoints(d) {
  const points = [];
  let at = [0, 0];
  for (const [, command, args] of d.matchAll(/([MLlhz])([^MLlhz]*)/g)) {
    const values = args.trim() === '' ? [] : args.trim().split(/[ ,]+/).map(Number);
    assert.ok(values.every(Number.isFinite), `path ${d}`);
    if (command === 'M' || command === 'L') at = [values[0], values[1]];
    else if (command === 'l') at = [at[0] + values[0], at[1] + values[1]];
    else if (command === 'h') at = [at[0] + values[0], at[1]];
    if (command !== 'z') points.push(at);
  }
  assert.ok(/^[MLlhz0-9.\- ]*$/.test(d), `path ${d}`);
  return points;
}

// The pictures of each view at each width, drawn within a second each: a
// picture that never ends is stopped there.
function draw(list, widths) {
  picture.list = list;
  picture.widths = widths;
  return vm.runInContext('list.map((view) => widths.map(([width, own]) => convergencePicture(view, width, own)))',
                         picture, {timeout: 1000 * list.length * widths.length});
}

// Checks one picture.
function check(root, width, what) {
  const w = Number(root.attributes.width);
  const h = Number(root.attributes.height);
  assert.equal(w, width, what);
  assert.ok(Number.isFinite(h) && h > 0 && h < 2000, `${what}: height ${h}`);
  const inside = (px, py, name) => assert.ok(Number.isFinite(px) && Number.isFinite(py) &&
    px >= 0 && px <= w && py >= 0 && py <= h, `${what}: ${name} at ${px}, ${py} outside ${w} x ${h}`);
  const font = Number(root.attributes['font-size']);
  const boxes = [];
  for (const node of root.children) {
    const a = node.attributes;
    for (const name of NUMBERS) {
      if (name in a) assert.ok(Number.isFinite(a[name]), `${what}: ${node.tag} ${name} = ${a[name]}`);
    }
    if (node.tag === 'line') {
      inside(a.x1, a.y1, 'line');
      inside(a.x2, a.y2, 'line');
    } else if (node.tag === 'circle') {
      inside(a.cx - a.r, a.cy - a.r, 'circle');
      inside(a.cx + a.r, a.cy + a.r, 'circle');
    } else if (node.tag === 'rect' && typeof a.x === 'number') {
      inside(a.x, a.y, 'rect');
      inside(a.x + a.width, a.y + a.height, 'rect');
    } else if (node.tag === 'path') {
      for (const [px, py] of pathPoints(a.d)) inside(px, py, `path ${a.id || a.class}`);
    } else if (node.tag === 'text') {
      const tw = picture.convergenceTextWidth(node.text, font, a['font-weight'] === 'bold');
      const x0 = a['text-anchor'] === 'end' ? a.x - tw : a['text-anchor'] === 'middle' ? a.x - tw / 2 : a.x;
      const box = {x0, x1: x0 + tw, y0: a.y - font * 0.95, y1: a.y + font * 0.28, text: node.text};
      inside(box.x0, box.y0, `text «${node.text}»`);
      inside(box.x1, box.y1, `text «${node.text}»`);
      for (const other of boxes) {
        const apart = box.x1 <= other.x0 || other.x1 <= box.x0 || box.y1 <= other.y0 || other.y1 <= box.y0;
        assert.ok(apart, `${what}: «${box.text}» meets «${other.text}»`);
      }
      boxes.push(box);
    }
  }
}

function checkAll(results, where, widths = WIDTHS) {
  let pictures = 0;
  for (const r of results) {
    for (const [i, roots] of draw(views(r), widths).entries()) {
      for (const [j, [width]] of widths.entries()) {
        check(roots[j], width, `${where} ${r.input}, view ${i}, ${width} px`);
        ++pictures;
      }
    }
  }
  return pictures;
}

test('the extreme runs: every picture ends, inside its bounds, its labels apart', {timeout: 240000}, () => {
  const results = runs(EXTREME);
  assert.equal(results.length, EXTREME.length);
  // The table has what it is meant to have: failures, settled sums, zero
  // deviations, E/10 rounded to zero, and the largest N.
  assert.ok(results.some((r) => r.status !== 0 && r.counts.length < 3), 'a failing run');
  assert.ok(results.some((r) => r.samples.some((s) => s.settled)), 'a settled run');
  assert.ok(results.some((r) => r.samples.some((s) => Number(s.deviation) === 0)), 'a zero deviation');
  assert.ok(results.some((r) => r.run && r.run.reducedE === 0), 'E/10 = 0');
  assert.ok(results.some((r) => r.samples.length && r.samples[r.samples.length - 1].count === 2147483647));
  assert.equal(checkAll(results, 'extreme'), EXTREME.length * 3 * WIDTHS.length);
});

test('random runs: every picture ends, inside its bounds, its labels apart', {timeout: 240000}, () => {
  const seed = Number(process.env.LNSERIES_PICTURE_SEED || Date.now() % 1000000);
  const inputs = randomRuns(seed, 50);
  checkAll(runs(inputs), `seed ${seed}:`);
});

// Near +-1 with N = 10^6 the names of s1, s2 and s3 and those of E and E/10
// crowd the right end within a few lines' height, and where each fits
// depends on the width (the page's picture takes its column's): every width
// from 280 to 1000 px.
test('runs whose names crowd the right end: their labels apart at every width', {timeout: 120000}, () => {
  const widths = Array.from({length: 91}, (_, i) => [280 + 8 * i, false]);
  const crowded = [['0.99999', 1000000, '1e-9'], ['-0.99999', 1000000, '1e-9']];
  assert.equal(checkAll(runs(crowded), 'crowded', widths), crowded.length * 3 * widths.length);
});
