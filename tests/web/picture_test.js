// The picture of the sums as a reader sees it, in headless chromium (and
// Firefox ESR, but for what needs chromium's DevTools protocol): runs
// whose E/10 rounds to zero draw and leave the page answering; the rendered
// labels (getBBox) meet no other label and stay inside the picture at 320 and
// 1366 pixels; the floor at a zero deviation shows above the axis; a short
// run has ticks between its decades; the legend names the term drawn; the
// page, the exports and their file names carry x, N, E and the run's end;
// the samples as CSV; the picture in view beside the console at 1366 x 768;
// the table at 320 pixels; the printed page; the picture's description in
// the accessibility tree.
//
//   LNSERIES_PAGE=build/web/lnseries.html node tests/web/picture_test.js
'use strict';
const {test} = require('node:test');
const assert = require('node:assert/strict');
const {harnessForTests, downloadsOf, CHROMIUM_ONLY, PROMPT_X, screenIncludes, typeLines} =
  require('../../tools/web/harness');

const harness = harnessForTests();

const progress = () => document.getElementById('convergence-progress').textContent;

async function open(width, height = 900) {
  const page = await harness.open(harness.fileUrl(), {width, height});
  await screenIncludes(page, PROMPT_X);
  return page;
}

// Types a run at the page's input line; waits for its end (the progress
// line's "Готово", or the program's exit where it fails).
async function typeRun(page, x, n, e) {
  await typeLines(page, [x, n, e]);
  await page.waitForFunction(() => /^Готово|^Программа (завершилась|остановлена)/.test(document.getElementById('convergence-progress').textContent),
    {timeout: 60000, polling: 20});
}

async function newRun(page) {
  await page.click('#restart');
  await screenIncludes(page, PROMPT_X);
  await page.focus('#line');
}

// A promise that fails after `ms`: a frozen page answers nothing.
const within = (promise, ms, what) => Promise.race([promise, new Promise((resolve, reject) =>
  setTimeout(() => reject(new Error(`${what}: no answer in ${ms} ms`)), ms))]);

test('a run whose E/10 rounds to zero is drawn, and the page still answers', {timeout: 120000}, async () => {
  const page = await open(800);
  for (const e of ['4.9e-324', '1e-323', '2.4e-323']) {
    await within(typeRun(page, '0.5', '5', e), 20000, `E = ${e}`);
    const svg = await within(page.evaluate(() => document.querySelector('#convergence-figure svg').outerHTML),
      5000, `E = ${e}`);
    assert.ok(!/NaN|Infinity/.test(svg), `E = ${e}`);
    assert.match(svg, /data-line="E\/10"/);
    await within(newRun(page), 5000, `E = ${e}: a new run`);
  }
  await page.close();
});

// The rendered boxes of the picture's texts, its markers and its bounds.
const boxes = (page) => page.evaluate(() => {
  const svg = document.querySelector('#convergence-figure svg');
  const view = svg.viewBox.baseVal;
  const box = (e) => {
    const b = e.getBBox();
    return {x0: b.x, y0: b.y, x1: b.x + b.width, y1: b.y + b.height, text: e.textContent || e.tagName};
  };
  return {
    width: view.width, height: view.height,
    texts: Array.from(svg.querySelectorAll('text'), box),
    markers: Array.from(svg.querySelectorAll('.marker'), box),
    bottom: Number(svg.dataset.bottom),
  };
});

// Runs whose labels met: near 1 (s1, s3 and E/10), x = 0 (s2 on the "0"),
// x = 1e-300 (E and E/10), a zero floor (x = -0.9, N = 300), and more.
const CROWDED = [['0.99999', '1000000', '1e-9'], ['-0.99999', '1000000', '1e-9'], ['0', '7', '0.5'],
                 ['1e-300', '5', '0.5'], ['-0.9', '300', '1e-6'], ['0.5', '5', '0.001'],
                 ['0.9999999999', '2000', '1e-3'], ['-1e-300', '1', '4.9e-324']];

test('labels meet no other label and stay inside the picture, at 320 and 1366 pixels', {timeout: 300000}, async () => {
  for (const width of [320, 1366]) {
    const page = await open(width, 768);
    for (const [x, n, e] of CROWDED) {
      const what = `${width} px, ${x} ${n} ${e}`;
      await typeRun(page, x, n, e);
      const drawn = await boxes(page);
      const meet = (a, b) => a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
      for (const [i, a] of drawn.texts.entries()) {
        assert.ok(a.x0 >= 0 && a.x1 <= drawn.width && a.y0 >= 0 && a.y1 <= drawn.height,
          `${what}: «${a.text}» outside the picture`);
        for (const b of drawn.texts.slice(i + 1)) assert.ok(!meet(a, b), `${what}: «${a.text}» meets «${b.text}»`);
        // A sum's name stays off the markers.
        if (/^s[123]$/.test(a.text)) {
          for (const m of drawn.markers) assert.ok(!meet(a, m), `${what}: «${a.text}» on a marker`);
        }
      }
      await newRun(page);
    }
    await page.close();
  }
});

test('the floor of a zero deviation shows above the axis; a short run has ticks between decades; the legend ' +
     'names the term drawn', {timeout: 120000}, async () => {
    const page = await open(800);
    await typeRun(page, '-0.9', '300', '1e-6');
    const floor = await page.evaluate(() => {
      const svg = document.querySelector('#convergence-figure svg');
      const band = svg.getElementById('convergence-floor');
      return {y: Number(band.getAttribute('y1')), width: Number(band.getAttribute('stroke-width')),
              bottom: Number(svg.dataset.bottom), desc: svg.querySelector('desc').textContent};
    });
    assert.match(floor.desc, /\|s − s_k\| = 0\.00000000000000E\+0000/);
    assert.ok(floor.y + floor.width / 2 < floor.bottom, JSON.stringify(floor));

    // N = 5: the decade from 1 to 10 with its steps ticked and labelled.
    await newRun(page);
    await typeRun(page, '0.5', '5', '0.001');
    const axis = await page.evaluate(() => {
      const svg = document.querySelector('#convergence-figure svg');
      const texts = Array.from(svg.querySelectorAll('text'), (t) => t.textContent);
      return {minor: svg.querySelectorAll('line.minor').length, labels: texts.filter((t) => /^\d$/.test(t)),
              legend: texts.find((t) => t.startsWith('модуль')),
              term: svg.getElementById('convergence-term').getAttribute('d'),
              left: Number(svg.dataset.left), width: Number(svg.dataset.width)};
    });
    assert.equal(axis.minor, 8);
    assert.ok(axis.labels.includes('2') && axis.labels.includes('5'), axis.labels.join());
    // The point at k is |t_k|: the first at k = 2 (|t_2| = 0.125, after s_1), as the legend says.
    assert.match(axis.legend, /\|t_k\| = \|xᵏ\/k\|/);
    const first = Number(/^M([\d.]+)/.exec(axis.term)[1]);
    assert.ok(Math.abs(first - (axis.left + axis.width * Math.log10(2))) < 0.2, axis.term);
    await page.close();
  });

test('the page, the exports and their names carry x, N, E and the run\'s end; the samples as CSV',
  {timeout: 120000, ...CHROMIUM_ONLY}, async () => {
    const page = await open(800);
    const downloads = await downloadsOf(harness.browser);
    const saved = async (button, name) => (await downloads.saved(page, button, name)).toString('utf8');
    await typeRun(page, '0.5', '5', '0.001');
    assert.equal(await page.$eval('#convergence-run', (e) => e.textContent), 'x = 0.5, N = 5, E = 0.001 — завершён');
    assert.equal(await page.title(), 'lnseries: x = 0.5, N = 5, E = 0.001 — завершён');
    const svg = await saved('#convergence-svg', 'lnseries_x0.5_N5_E0.001.svg');
    assert.match(svg, /<title[^>]*>Ряд для ln\(1\+x\): x = 0.5, N = 5, E = 0.001 — завершён<\/title>/);
    assert.match(svg, /<text[^>]*>Ряд для ln\(1\+x\): x = 0.5, N = 5, E = 0.001 — завершён<\/text>/);
    // The CSV: a header and the table's rows, the program's texts.
    const csv = (await saved('#convergence-csv', 'lnseries_x0.5_N5_E0.001.csv')).trimEnd().split('\r\n');
    const table = await page.$$eval('#convergence-table tbody tr', (rows) => rows.map((r) =>
      Array.from(r.cells, (c) => c.textContent)));
    assert.equal(csv[0], 'k,s_k,|s - s_k|,|t_(k+1)|');
    assert.deepEqual(csv.slice(1).map((row) => row.split(',').slice(0, 3)), table);
    assert.equal(csv[2].split(',')[3], '0.041666666666666664'); // |t_3| = 0.125 / 3

    // Stopped: said in the title and the names.
    await newRun(page);
    await typeLines(page, ['0.9999999999', '100000000', '5e-9']);
    await page.waitForFunction(() => document.querySelectorAll('#convergence-table tbody tr').length > 120);
    await page.click('#stop');
    assert.equal(await page.$eval('#convergence-run', (e) => e.textContent),
      'x = 0.9999999999, N = 100000000, E = 5e-9 — прерван');
    await saved('#convergence-svg', 'lnseries_x0.9999999999_N100000000_E5e-9_stopped.svg');

    // Failed: the tolerance loop certain to pass the last index.
    await newRun(page);
    await typeRun(page, '0.9999999999', '1', '1e-12');
    assert.equal(await page.$eval('#convergence-run', (e) => e.textContent),
      'x = 0.9999999999, N = 1, E = 1e-12 — остановлен ошибкой');
    assert.match(await page.evaluate(progress), /^Программа остановлена ошибкой на k = 1, через [\d,]+ с\.$/);
    await saved('#convergence-csv', 'lnseries_x0.9999999999_N1_E1e-12_failed.csv');
    downloads.remove();
    await page.close();
  });

test('at 1366 x 768 the picture is in view beside the console; at 320 pixels the table fits under its header',
  {timeout: 120000}, async () => {
    const wide = await open(1366, 768);
    await typeRun(wide, '0.99999', '1000000', '1e-9');
    const place = await wide.evaluate(() => {
      const r = document.querySelector('#convergence-figure svg').getBoundingClientRect();
      const c = document.querySelector('.console').getBoundingClientRect();
      return {top: r.top, bottom: r.bottom, left: r.left, console: c.right, scroll: window.scrollY,
              fits: document.documentElement.scrollWidth <= 1366};
    });
    assert.ok(place.top >= 0 && place.bottom <= 768 && place.scroll === 0, JSON.stringify(place));
    assert.ok(place.left >= place.console && place.fits, JSON.stringify(place));
    await wide.close();

    const narrow = await open(320, 640);
    await typeRun(narrow, '-0.9999999999', '2147483647', '0.5');
    await narrow.click('#convergence-details summary');
    const table = await narrow.evaluate(() => {
      const box = document.querySelector('#convergence-details .table');
      box.scrollTop = box.scrollHeight;
      const head = box.querySelector('th').getBoundingClientRect();
      const cells = Array.from(box.querySelectorAll('tr:last-child td'), (c) => c.getBoundingClientRect());
      return {sideways: box.scrollWidth - box.clientWidth, page: document.documentElement.scrollWidth,
              headTop: head.top - box.getBoundingClientRect().top, right: Math.max(...cells.map((c) => c.right)),
              rows: box.querySelectorAll('tbody tr').length};
    });
    assert.ok(table.rows > 300, JSON.stringify(table));
    assert.ok(table.sideways <= 0 && table.page <= 320 && table.right <= 320, JSON.stringify(table));
    assert.ok(Math.abs(table.headTop) < 1, JSON.stringify(table));
    await narrow.close();
  });

test('printed: the console\'s text without its window or buttons, the picture kept with its heading',
  {timeout: 60000, ...CHROMIUM_ONLY}, async () => {
    const page = await open(1366, 768);
    await typeRun(page, '0.5', '5', '0.001');
    await page.emulateMediaType('print');
    const printed = await page.evaluate(() => {
      const style = (selector) => getComputedStyle(document.querySelector(selector));
      return {form: style('#entry').display, actions: style('#convergence .actions').display,
              border: style('.console').borderTopStyle, overflow: style('#screen').overflowY,
              keep: style('#convergence').breakInside, heading: style('#convergence h2').breakAfter};
    });
    assert.deepEqual(printed, {form: 'none', actions: 'none', border: 'none', overflow: 'visible',
                               keep: 'avoid', heading: 'avoid'});
    await page.close();
  });

// The picture's node in the accessibility tree, with its name and description.
async function pictureNode(page) {
  const session = await page.createCDPSession();
  const {nodes} = await session.send('Accessibility.getFullAXTree');
  await session.detach();
  const image = nodes.find((n) => n.role && n.role.value === 'image' && n.name &&
    /^Ряд для ln/.test(n.name.value));
  assert.ok(image, 'the picture in the accessibility tree');
  return {name: image.name.value, description: image.description ? image.description.value : ''};
}

test('the picture is described in a sentence for every run, in the accessibility tree',
  {timeout: 120000, ...CHROMIUM_ONLY}, async () => {
  const page = await open(800);
  // Near 1, not settled: each sum's end and deviation, the least deviation.
  await typeRun(page, '0.99999', '1000000', '1e-9');
  const screen = await page.$eval('#screen', (e) => e.textContent);
  const lines = Array.from(screen.matchAll(/слагаемых: +(\d+) \|s-s(\d)\| = +(\S+)/g));
  assert.equal(lines.length, 3);
  let node = await pictureNode(page);
  assert.match(node.name, /x = 0.99999, N = 1000000, E = 1e-9 — завершён/);
  for (const [, count, sum, deviation] of lines) {
    const k = Number(count).toLocaleString('ru-RU');
    assert.ok(node.description.includes(`(s${sum}) кончается на k = ${k}, |s − s${sum}| = ${deviation}`),
      `s${sum}: ${node.description}`);
  }
  assert.match(node.description, /Наименьшее отклонение — \S+, при k = /);
  // Settled: the floor in words.
  await newRun(page);
  await typeRun(page, '0.5', '100000', '1e-300');
  node = await pictureNode(page);
  assert.match(node.description, /С k = \d+ сумма больше не меняется/);
  // Failed: where it stopped.
  await newRun(page);
  await typeRun(page, '0.9999999999', '1', '1e-12');
  node = await pictureNode(page);
  assert.match(node.description, /^Сумма для N \(s1\) кончается на k = 1, .* Программа остановлена ошибкой на k = 1,/);
  await page.close();
});

// Last: what every page before asked for.
test('no request leaves the machine, and the pages log no error', () => {
  assert.deepEqual(harness.seen.requests.filter((url) => !/^(file|blob|data):/.test(url)), []);
  assert.deepEqual(harness.seen.problems, []);
});
