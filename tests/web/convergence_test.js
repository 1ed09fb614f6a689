// The picture of the sums under the page's console, in headless chromium:
// its samples are the program's own sums, by increasing count to the largest
// count reported; they come during a long run, in the walk and in the
// tolerance loops, and stop with the stop button; the markers stand at the
// report's counts; x = 0 draws on the floor; the exports are an SVG and a
// PNG; nothing is asked of the network and nothing logs an error. All of it
// with the module the page picks (SIMD128), or with LNSERIES_MODULE=scalar
// with the scalar module, which the page's address asks for.
//
//   LNSERIES_PAGE=build/web/lnseries.html node tests/web/convergence_test.js
'use strict';
const {test} = require('node:test');
const assert = require('node:assert/strict');
const {harnessForTests, downloadsOf, PROMPT_X, screenIncludes, typeLines} = require('../../tools/web/harness');

const MODULE = process.env.LNSERIES_MODULE || 'simd128';
const harness = harnessForTests();

async function open(width = 800) {
  const page = await harness.open(harness.fileUrl(MODULE === 'scalar' ? '?module=scalar' : ''), {width});
  assert.equal(await page.evaluate(() => window.lnseries.module), MODULE);
  return page;
}

// Runs through the hook: the report as text (CP1251 decoded) and what the
// picture got.
function runAll(page, inputs) {
  return page.evaluate(async (inputs) => {
    const results = [];
    for (const input of inputs) {
      const r = await window.lnseries.run(new TextEncoder().encode(input));
      results.push({report: new TextDecoder('windows-1251').decode(r.stdout), status: r.status, drawn: r.drawn});
    }
    return results;
  }, inputs);
}

// The sum lines of a report: [{sum, count, deviation}] for s1, s2, s3.
function sumLines(report) {
  return Array.from(report.matchAll(/: +(-?\d+\.\d+) слагаемых: +(\d+) \|s-s\d\| = +(\S+)\r\n/g),
    (m) => ({sum: m[1], count: Number(m[2]), deviation: m[3]}));
}

const input = (x, n, e) => `${x}\n${n}\n${e}\n\n`;

test('the samples are the sums of runs with that many terms, by increasing count to the largest reported',
  {timeout: 120000}, async () => {
    const page = await open();
    const runs = [['0.5', 5, '0.001'], ['-0.9', 3000, '1e-9'], ['0.9999', 100000, '1e-6'],
                  ['0.5', 100000, '1e-300'], ['0.99', 1, '0.5']];
    const results = await runAll(page, runs.map((r) => input(...r)));
    for (const [i, r] of results.entries()) {
      const what = runs[i].join(' ');
      assert.equal(r.status, 0, what);
      const lines = sumLines(r.report);
      assert.equal(lines.length, 3, what);
      const {samples, counts} = r.drawn;
      assert.deepEqual(counts, lines.map((l, j) => ({sum: j + 1, count: l.count})), what);
      assert.equal(r.drawn.run.n, runs[i][1]);
      const order = samples.map((s) => s.count);
      assert.ok(order.every((k, j) => j === 0 || order[j - 1] < k), `${what}: increasing`);
      assert.equal(order[order.length - 1], Math.max(...lines.map((l) => l.count)), what);
      for (const l of lines) {
        if (l.count > 0) assert.ok(order.includes(l.count), `${what}: a sample at ${l.count}`);
      }
      // Samples against the s1 line of the run of the same x with N = k.
      const picked = [0, Math.floor(samples.length / 2), samples.length - 1].map((j) => samples[j]);
      const own = await runAll(page, picked.map((s) => input(runs[i][0], s.count, '0.5')));
      picked.forEach((s, j) => {
        const line = sumLines(own[j].report)[0];
        assert.deepEqual({sum: s.sum, deviation: s.deviation}, {sum: line.sum, deviation: line.deviation},
          `${what}: sample at ${s.count}`);
      });
    }
    // 0.5 settles early: the samples say so, and stay flat to N.
    const settled = results[3].drawn.samples.filter((s) => s.settled);
    assert.ok(settled.length > 10);
    assert.ok(settled.every((s) => s.sum === settled[0].sum && s.deviation === settled[0].deviation));
    assert.equal(settled[settled.length - 1].count, 100000);
    // No samples when asked for none.
    const quiet = await page.evaluate(async () =>
      (await window.lnseries.run(new TextEncoder().encode('0.5\n5\n0.001\n\n'), {samples: false})).drawn);
    assert.equal(quiet, null);
    await page.close();
  });

// Each run twice, with samples and without: the outputs, and the samples.
function runSampledAndPlain(page, inputs) {
  return page.evaluate(async (inputs) => {
    const decoded = (bytes) => new TextDecoder('windows-1251').decode(bytes);
    const results = [];
    for (const input of inputs) {
      const runs = [];
      for (const samples of [true, false]) {
        const r = await window.lnseries.run(new TextEncoder().encode(input), {samples});
        runs.push({stdout: decoded(r.stdout), stderr: decoded(r.stderr), status: r.status, drawn: r.drawn});
      }
      results.push({sampled: runs[0], plain: runs[1]});
    }
    return results;
  }, inputs);
}

// The report's lines against the samples at their counts; the term after
// each sample against |x|^(k+1) / (k + 1) in binary64 (the extended
// chain of powers is off it by far less than the tolerance at these k);
// and the samples of a run that fails, the same as one without samples,
// end where its report does: at N, or at the last sum it printed.
test('at every count the report prints the sample is its line; the next term is |x^(k+1)/(k+1)|; a failing run samples no further',
  {timeout: 180000}, async () => {
    const page = await open();
    const runs = [
      ['0.5', 5, '0.001'], ['-0.9', 3000, '1e-9'], ['-0.5', 100, '1e-30'], ['0.9999', 100000, '1e-6'],
      ['-0.99', 10, '1e-5'], ['0.5', 100000, '1e-300'],
      // s2's loop certain to pass the last index: the fault at once.
      ['0.9999999999', 1, '1e-12'], ['-0.9999999999', 5, '1e-11'],
      // s2 ends, s3's loop would pass the last index.
      ['0.9999999999999999', 1, '1e-9'],
    ];
    const results = await runSampledAndPlain(page, runs.map((r) => input(...r)));
    for (const [i, {sampled, plain}] of results.entries()) {
      const [x, n] = [Number(runs[i][0]), runs[i][1]];
      const what = runs[i].join(' ');
      assert.deepEqual([sampled.stdout, sampled.stderr, sampled.status], [plain.stdout, plain.stderr, plain.status], what);
      const lines = sumLines(sampled.stdout);
      const failed = lines.length < 3;
      assert.equal(failed, sampled.status !== 0, what);
      if (failed) assert.match(sampled.stderr, /^Exception EIntOverflow /, what);
      const samples = sampled.drawn.samples;
      const at = new Map(samples.map((s) => [s.count, s]));
      for (const [j, line] of lines.entries()) {
        if (line.count === 0) continue;
        const sample = at.get(line.count);
        assert.ok(sample, `${what}: a sample at s${j + 1}'s count ${line.count}`);
        assert.deepEqual({sum: sample.sum, deviation: sample.deviation}, {sum: line.sum, deviation: line.deviation},
          `${what}: s${j + 1}'s line`);
      }
      const last = Math.max(n, ...lines.map((l) => l.count));
      assert.equal(samples[samples.length - 1].count, last, `${what}: the samples end where the report does`);
      for (const s of samples) {
        if (s.nextTerm === -1) {
          assert.ok(s.settled, `${what}: no term after ${s.count} only where the sum has settled`);
          continue;
        }
        const k = s.count + 1;
        const term = Math.pow(Math.abs(x), k) / k;
        assert.ok(Math.abs(s.nextTerm - term) <= 1e-9 * term, `${what}: the term after ${s.count}: ${s.nextTerm}, not ${term}`);
      }
    }
    await page.close();
  });

// The picture's state as the page shows it.
const shown = (page) => page.evaluate(() => {
  const svg = document.querySelector('#convergence-figure svg');
  return {
    screen: document.getElementById('screen').textContent,
    rows: document.querySelectorAll('#convergence-table tbody tr').length,
    progress: document.getElementById('convergence-progress').textContent,
    svg: svg ? svg.outerHTML : '',
  };
});

test('samples come during a long run, in the walk and in the tolerance loops, and stop with the run',
  {timeout: 120000}, async () => {
    const page = await open(320);
    await screenIncludes(page, PROMPT_X);
    await typeLines(page, ['0.9999999999', '100000000', '5e-9']);
    // Updates seen before each line of the report: the walk's before s1's
    // line, s2's loop's before s2's, s3's loop's until the stop.
    const updates = {walk: new Set(), tolerance: new Set(), continued: new Set()};
    const started = Date.now();
    for (;;) {
      const now = await shown(page);
      const stage = now.screen.includes('С учетом Е:') ? 'continued' :
        now.screen.includes('Для N:') ? 'tolerance' : 'walk';
      if (now.rows > 0) updates[stage].add(now.rows);
      if (stage === 'continued' && updates.continued.size >= 2) break;
      assert.ok(Date.now() - started < 90000, `updates ${JSON.stringify(Object.values(updates).map((u) => u.size))}`);
      await new Promise((resolve) => setTimeout(resolve, 15));
    }
    assert.ok(updates.walk.size >= 2, `walk: ${[...updates.walk]}`);
    assert.ok(updates.tolerance.size >= 2, `s2's loop: ${[...updates.tolerance]}`);
    assert.match((await shown(page)).progress, /^Идёт продолжение для E\/10: k = [\d\s]+, [\d,]+ с\.$/);
    await page.click('#stop');
    const stopped = await shown(page);
    await new Promise((resolve) => setTimeout(resolve, 800));
    const later = await shown(page);
    assert.equal(later.rows, stopped.rows);
    assert.equal(later.svg, stopped.svg);
    assert.match(later.progress, /^Остановлено на k = [\d\s]+, через [\d,]+ с\.$/);
    // Readable at 320 pixels: nothing wider than the screen.
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 320));
    await page.close();
  });

// The marks of a finished run, and the deviation's path.
const picture = (page) => page.evaluate(() => {
  const svg = document.querySelector('#convergence-figure svg');
  const left = Number(svg.dataset.left);
  const width = Number(svg.dataset.width);
  const logMax = Number(svg.dataset.logMax);
  const marks = Array.from(svg.querySelectorAll('.marker'), (m) => {
    const x = m.tagName === 'circle' ? Number(m.getAttribute('cx')) :
      m.tagName === 'rect' ? Number(m.getAttribute('x')) + 4.5 : Number(/^M([\d.]+)/.exec(m.getAttribute('d'))[1]);
    return {sum: Number(m.dataset.sum), count: Number(m.dataset.count), x};
  });
  const at = (count) => left + width * Math.log10(Math.max(1, count)) / logMax;
  return {
    marks: marks.map((m) => Object.assign(m, {expected: at(m.count)})),
    deviation: svg.getElementById('convergence-deviation').getAttribute('d'),
    bottom: Number(svg.dataset.bottom),
    explain: svg.querySelector('desc').textContent,
  };
});

async function finishedRun(page, x, n, e) {
  await typeLines(page, [x, n, e]);
  await page.waitForFunction(() => /^Готово/.test(document.getElementById('convergence-progress').textContent),
    {timeout: 30000, polling: 20});
  return sumLines((await shown(page)).screen.replace(/\n/g, '\r\n'));
}

test('the markers stand at the report\'s counts; x = 0 draws on the floor; the exports are SVG and PNG',
  {timeout: 120000}, async () => {
    const page = await open();
    await screenIncludes(page, PROMPT_X);
    const lines = await finishedRun(page, '-0.9', '300', '1e-6');
    const drawn = await picture(page);
    assert.deepEqual(drawn.marks.map((m) => [m.sum, m.count]), lines.map((l, j) => [j + 1, l.count]));
    for (const m of drawn.marks) assert.ok(Math.abs(m.x - m.expected) < 0.2, JSON.stringify(m));

    // The exports, downloaded as a user would save them.
    const downloads = await downloadsOf(harness.browser);
    const saved = (button, name) => downloads.saved(page, button, name);
    const svg = (await saved('#convergence-svg', 'lnseries_x-0.9_N300_E0.000001.svg')).toString('utf8');
    const parsed = await page.evaluate((text) => {
      const doc = new DOMParser().parseFromString(text, 'image/svg+xml');
      return {root: doc.documentElement.localName, errors: doc.getElementsByTagName('parsererror').length,
              markers: doc.querySelectorAll('.marker').length};
    }, svg);
    assert.deepEqual(parsed, {root: 'svg', errors: 0, markers: 3});
    const png = await saved('#convergence-png', 'lnseries_x-0.9_N300_E0.000001.png');
    assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]);
    assert.equal(png.readUInt32BE(16), 1920); // twice the 960 pixels of the SVG
    downloads.remove();

    // x = 0: every sum is exact, the deviation zero: one unbroken path on
    // the floor, said in words.
    await page.click('#restart');
    await screenIncludes(page, PROMPT_X);
    await finishedRun(page, '0', '7', '0.5');
    const zero = await picture(page);
    const points = Array.from(zero.deviation.matchAll(/([ML])([\d.]+) ([\d.]+)/g), (m) => [m[1], Number(m[3])]);
    assert.equal(points.length, 7);
    assert.equal(points.filter(([command]) => command === 'M').length, 1);
    assert.ok(!/NaN|Infinity/.test(zero.deviation), zero.deviation);
    assert.ok(points.every(([, py]) => Math.abs(py - zero.bottom) < 0.2), zero.deviation);
    assert.match(zero.explain, /равное нулю/);
    await page.close();
  });

// The progress line's time is the sums' own, from the run's taking E to
// its end, not the time the user took to type; a run stopped at a prompt
// has none.
test('the progress line times the sums, not the typing; stopped at a prompt it gives no time', {timeout: 60000}, async () => {
  const page = await open();
  await screenIncludes(page, PROMPT_X);
  const progress = () => page.$eval('#convergence-progress', (p) => p.textContent);
  await page.click('#stop');
  assert.equal(await progress(), 'Остановлено до начала вычислений.');
  await page.click('#restart');
  await screenIncludes(page, PROMPT_X);
  await page.focus('#line');
  await typeLines(page, ['0.5', '5']);
  // Waiting at the E prompt.
  await new Promise((resolve) => setTimeout(resolve, 2500));
  await typeLines(page, ['0.001']);
  await page.waitForFunction(() => /^Готово/.test(document.getElementById('convergence-progress').textContent),
    {timeout: 30000, polling: 20});
  const done = await progress();
  const time = Number(/^Готово: 9 слагаемых, (\d+),(\d) с\.$/.exec(done).slice(1).join('.'));
  assert.ok(time < 1, done);
  await page.close();
});

// Last: what every page before asked for.
test('no request leaves the machine, and the pages log no error', () => {
  assert.deepEqual(harness.seen.requests.filter((url) => !/^(file|blob|data):/.test(url)), []);
  assert.deepEqual(harness.seen.problems, []);
});
