// The page in headless chromium, driven through the DevTools protocol: every
// acceptance run through the test hook, byte for byte; the page copied alone
// into an empty folder, opened from disk and from a web server; the dialogue
// typed and pasted at the page's own input line; the end-of-input keys; a
// long run that leaves the page responsive; the stop button; a line's cost on
// a full screen; hostile policies of the page's host and its own policy; and
// not one request to the network.
//
//   LNSERIES_PAGE=build/web/lnseries.html \
//   LNSERIES_ACCEPTANCE_FILE=tests/data/acceptance.jsonl node tests/web/page_test.js
'use strict';
const {test} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const {harnessForTests, browserKind, CHROMIUM_ONLY, PROMPT_X, screenIncludes, typeLines} =
  require('../../tools/web/harness');

const PAGE_NAME = 'lnseries.html';
const PROMPT_N = 'Введите N>0: ';
const PROMPT_E = 'Введите E в интервале от (0, 1): ';
const STOPPED = 'Программа прервана (Ctrl+C).';
const exited = (status) => `Программа завершилась, код завершения ${status}.`;
// The screen after 0.5, 5 and 0.001 at the three prompts, before the closing wait.
const WORKED_EXAMPLE = PROMPT_X + '0.5\n' + PROMPT_N + '5\n' + PROMPT_E + '0.001\n' +
  '\nСуммы:\n\n' +
  'Точная:        0.4054651081\n' +
  'Для N:         0.4072916667 слагаемых:   5 |s-s1| =  1.82655855850228E-0003\n' +
  'С учетом Е:    0.4058035714 слагаемых:   7 |s-s2| =  3.38463320407045E-0004\n' +
  'С учетом Е/10: 0.4055323041 слагаемых:   9 |s-s3| =  6.71959592959404E-0005\n';

// The browser, with the page copied alone into an empty folder, and what
// every page asked for and logged.
const harness = harnessForTests();

// The acceptance cases: each character of a string stands for one byte.
const bytes = (text) => Array.from(text, (c) => c.charCodeAt(0));
const text = (values) => String.fromCharCode(...values);
const cases = fs.readFileSync(process.env.LNSERIES_ACCEPTANCE_FILE, 'utf8')
  .split('\n').filter((line) => line !== '').map((line) => JSON.parse(line));

const open = (url) => harness.open(url);
const fileUrl = () => harness.fileUrl();

// Runs each standard input through window.lnseries.run, one after another.
function runAll(page, inputs) {
  return page.evaluate(async (inputs) => {
    const results = [];
    for (const input of inputs) {
      const r = await window.lnseries.run(new Uint8Array(input));
      results.push({stdout: Array.from(r.stdout), stderr: Array.from(r.stderr), status: r.status});
    }
    return results;
  }, inputs);
}

// "Exception <class> in module lnseries.html at <8 hex digits>.\r\n<message>\r\n\r\n":
// the location, or null when stderr is not that report.
function reportLocation(stderr, failure) {
  const head = `Exception ${failure.class} in module ${PAGE_NAME} at `;
  const tail = `.\r\n${failure.message}\r\n\r\n`;
  const match = stderr.startsWith(head) && stderr.endsWith(tail) &&
    /^[0-9A-F]{8}$/.exec(stderr.slice(head.length, stderr.length - tail.length));
  return match ? match[0] : null;
}

const screenText = (page) => page.$eval('#screen', (screen) => screen.textContent);

// Waits until the screen shows exactly `expected`; on a timeout the message
// shows what it did show.
async function screenShows(page, expected, timeout = 20000) {
  try {
    await page.waitForFunction((t) => document.getElementById('screen').textContent === t,
      {timeout, polling: 20}, expected);
  } catch (error) {
    assert.equal(await screenText(page), expected);
  }
}

// A line typed where the keyboard's focus is, then Enter.
const typeLine = (page, line) => typeLines(page, [line]);

async function pressWithControl(page, code, options) {
  await page.keyboard.down('Control');
  await page.keyboard.press(code, options);
  await page.keyboard.up('Control');
}

// A fresh page of the file, with x, N and E typed at their prompts.
async function openWithParameters(x, n, e) {
  const page = await open(fileUrl());
  // Each line once its prompt is on screen (typed ahead, a line waits for
  // the program's read all the same).
  let shown = '';
  for (const [prompt, line] of [[PROMPT_X, x], [PROMPT_N, n], [PROMPT_E, e]]) {
    shown += prompt;
    await screenShows(page, shown);
    await typeLine(page, line);
    shown += line + '\n';
  }
  return page;
}

async function assertFocusOnInputLine(page) {
  assert.equal(await page.evaluate(() => document.activeElement.id), 'line');
}

// Every acceptance run through the hook of the page at url, which runs the
// given module (the page says which in its note).
async function acceptanceRuns(url, module, note) {
  const page = await open(url);
  assert.equal(await page.evaluate(() => window.lnseries.module), module);
  const shown = await page.$eval('#module-note', (element) => element.textContent);
  assert.ok(shown.includes(note), shown);
  // Each failing check twice, to see that its location names it.
  const located = ['abc\n', '0.5\nabc\n', '-1e400\n', '0.5\n5\n1e5000\n'];
  const inputs = cases.map((c) => bytes(c.stdin)).concat(located.flatMap((s) => [bytes(s), bytes(s)]));
  const results = await runAll(page, inputs);

  const mismatches = [];
  cases.forEach((c, i) => {
    const r = results[i];
    const stdout = text(r.stdout);
    const stderr = text(r.stderr);
    const what = `case ${i} (${c.group}, stdin ${JSON.stringify(c.stdin)})`;
    if (r.status !== c.exit) mismatches.push(`${what}: status ${r.status}, expected ${c.exit}`);
    if (!c.stdout.includes(stdout)) mismatches.push(`${what}: stdout ${JSON.stringify(stdout)}`);
    if (c.failure ? reportLocation(stderr, c.failure) === null : stderr !== '') {
      mismatches.push(`${what}: stderr ${JSON.stringify(stderr)}`);
    }
  });
  assert.deepEqual(mismatches, []);

  const failures = [{class: 'EInOutError', message: 'Invalid numeric input.'},
                    {class: 'EInOutError', message: 'Invalid numeric input.'},
                    {class: 'EOverflow', message: 'Floating point overflow.'},
                    {class: 'EOverflow', message: 'Floating point overflow.'}];
  const locations = located.map((s, j) => {
    const twice = [0, 1].map((k) => reportLocation(text(results[cases.length + 2 * j + k].stderr), failures[j]));
    assert.notEqual(twice[0], null, `report for ${JSON.stringify(s)}`);
    assert.equal(twice[1], twice[0], `the same failing check, ${JSON.stringify(s)}, has one location`);
    assert.notEqual(twice[0], '00000000');
    return twice[0];
  });
  assert.equal(new Set(locations).size, locations.length, `each check its own location: ${locations}`);
  await page.close();
}

// chromium validates the SIMD128 module: the page runs it.
test('every acceptance run through the hook, byte for byte, and its failure location', {timeout: 300000},
  () => acceptanceRuns(fileUrl(), 'simd128', 'SIMD128'));

test('the same through the scalar module, which the page\'s address can ask for', {timeout: 300000},
  () => acceptanceRuns(fileUrl() + '?module=scalar', 'scalar', 'скалярном модуле'));

test('an engine that does not validate the SIMD128 module gets the scalar one', {timeout: 180000}, async () => {
  const page = await harness.browser.newPage();
  const refused = [];
  await page.exposeFunction('lnseriesRefused', (size) => refused.push(size));
  // As an engine without SIMD128: every module with a SIMD128 instruction
  // fails to validate (the scalar module has none, so it is not asked).
  await page.evaluateOnNewDocument(() => {
    WebAssembly.validate = (bytes) => {
      window.lnseriesRefused(bytes.length);
      return false;
    };
  });
  await page.goto(fileUrl());
  assert.equal(await page.evaluate(() => window.lnseries.module), 'scalar');
  const shown = await page.$eval('#module-note', (element) => element.textContent);
  assert.ok(shown.includes('не поддерживает SIMD128'), shown);
  assert.equal(refused.length, 1);
  const [worked] = await runAll(page, [bytes(cases[0].stdin)]);
  assert.equal(worked.status, 0);
  assert.ok(cases[0].stdout.includes(text(worked.stdout)));
  await page.close();
});

test('the page alone, served by a web server, runs the program', {timeout: 180000}, async () => {
  const page = fs.readFileSync(path.join(harness.folder, PAGE_NAME));
  const server = http.createServer((request, response) => {
    response.writeHead(request.url === '/' + PAGE_NAME ? 200 : 404, {'Content-Type': 'text/html'});
    response.end(request.url === '/' + PAGE_NAME ? page : '');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  try {
    const url = `http://127.0.0.1:${server.address().port}/${PAGE_NAME}`;
    const tab = await open(url);
    const [worked, failed] = await runAll(tab, [bytes(cases[0].stdin), bytes('abc\n')]);
    assert.equal(worked.status, 0);
    assert.ok(cases[0].stdout.includes(text(worked.stdout)));
    assert.notEqual(reportLocation(text(failed.stderr), {class: 'EInOutError', message: 'Invalid numeric input.'}),
      null, text(failed.stderr));
    await tab.close();
  } finally {
    server.close();
  }
  const elsewhere = harness.seen.requests.filter((url) => url.startsWith('http:') && !url.endsWith('/' + PAGE_NAME));
  assert.deepEqual(elsewhere, []);
});

test('the worked example typed at the input line, which keeps the focus, on a phone\'s width', {timeout: 180000}, async () => {
  const page = await open(fileUrl());
  await page.setViewport({width: 320, height: 640});
  await screenShows(page, PROMPT_X);
  await assertFocusOnInputLine(page);
  await typeLine(page, '0.5');
  await screenShows(page, PROMPT_X + '0.5\n' + PROMPT_N);
  await assertFocusOnInputLine(page);
  await typeLine(page, '5');
  await screenShows(page, PROMPT_X + '0.5\n' + PROMPT_N + '5\n' + PROMPT_E);
  await assertFocusOnInputLine(page);
  await typeLine(page, '0.001');
  const report = WORKED_EXAMPLE;
  await screenShows(page, report);
  await assertFocusOnInputLine(page);
  // The report lines wrap: nothing is wider than the screen.
  assert.ok(await page.evaluate(() => {
    const screen = document.getElementById('screen');
    return document.documentElement.scrollWidth <= 320 && screen.scrollWidth <= screen.clientWidth;
  }));
  // The closing wait.
  await typeLine(page, '');
  await screenShows(page, report + '\n' + exited(0));
  await page.close();
});

test('end of input by Ctrl+D: the failure report as standard error, then the exit status', {timeout: 180000}, async () => {
  const page = await open(fileUrl());
  await screenShows(page, PROMPT_X);
  await typeLine(page, '0.5');
  await screenShows(page, PROMPT_X + '0.5\n' + PROMPT_N);
  await pressWithControl(page, 'KeyD');
  await screenIncludes(page, exited(1));
  const shown = await page.$$eval('#screen > span', (spans) => spans.map((s) => [s.className, s.textContent]));
  assert.equal(shown.length, 2);
  assert.equal(shown[0][0], 'stderr');
  assert.match(shown[0][1], /^Exception EInOutError in module lnseries\.html at [0-9A-F]{8}\.\nRead beyond end of file\.\n\n$/);
  assert.deepEqual(shown[1], ['status', exited(1)]);
  assert.equal(await screenText(page), PROMPT_X + '0.5\n' + PROMPT_N + '^D\n' + shown[0][1] + exited(1));
  await page.close();
});

test('a long run leaves the page answering and its earlier lines on screen', {timeout: 180000}, async () => {
  // A sum of a few seconds: longer than the typing takes, under load too.
  const page = await openWithParameters('0.9999999999', '1000000000', '0.5');
  const before = PROMPT_X + '0.9999999999\n' + PROMPT_N + '1000000000\n' + PROMPT_E + '0.5\n' +
    '\nСуммы:\n\nТочная:        0.6931471805\n';
  await screenShows(page, before);
  // While the N-term sum runs, typed keys reach the input line.
  await page.keyboard.type('42');
  assert.equal(await page.$eval('#line', (line) => line.value), '42');
  assert.equal(await screenText(page), before, 'the sum was still running');
  await page.$eval('#line', (line) => { line.value = ''; });
  await screenIncludes(page, 'С учетом Е/10:', 120000);
  assert.ok((await screenText(page)).startsWith(before +
    'Для N:         0.6931471801 слагаемых: 1000000000 |s-s1| =  4.51373938226141E-0010\n'));
  await page.close();
});

test('the stop button ends a long run at once, and a new run starts afresh', {timeout: 180000}, async () => {
  const page = await openWithParameters('0.9999999999', '2147483647', '0.5');
  await screenIncludes(page, 'Точная:');
  await page.click('#stop');
  await screenIncludes(page, STOPPED, 2000);
  const shown = await screenText(page);
  assert.ok(shown.endsWith('Точная:        0.6931471805\n^C\n' + STOPPED), shown);
  assert.equal(await page.$eval('#stop', (button) => button.disabled), true);
  await assertFocusOnInputLine(page);
  await page.click('#restart');
  await screenShows(page, PROMPT_X);
  await assertFocusOnInputLine(page);
  await page.close();
});

// Text put on the clipboard and pasted with Ctrl+V at the input line, as
// the browser's own editing commands do it.
async function paste(page, clip) {
  await page.evaluate((clip) => {
    const area = document.body.appendChild(document.createElement('textarea'));
    area.id = 'clipboard-source';
    area.value = clip;
    area.select();
  }, clip);
  await pressWithControl(page, 'KeyC', {commands: ['Copy']});
  await page.evaluate(() => {
    document.getElementById('clipboard-source').remove();
    document.getElementById('line').focus();
  });
  await pressWithControl(page, 'KeyV', {commands: ['Paste']});
}

const lineValue = (page) => page.$eval('#line', (line) => line.value);

// Text of several lines dropped on the input line, as a drag from another
// program drops it: chromium's own drop, through the DevTools protocol;
// in Firefox, whose driver has no drop, the drop event with the text.
async function drop(page, text) {
  if (browserKind === 'firefox') {
    await page.$eval('#line', (line, text) => {
      const data = new DataTransfer();
      data.setData('text/plain', text);
      line.dispatchEvent(new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));
    }, text);
    return;
  }
  const line = await page.$('#line');
  const data = {items: [{mimeType: 'text/plain', data: text}], dragOperationsMask: 1};
  await line.dragEnter(data);
  await line.dragOver(data);
  await line.drop(data);
}

// The input line would join the lines of a text pasted or dropped into it:
// the page enters them one by one as typed lines, the unfinished last one
// staying in the input line, while the program runs and after its end,
// where lines entered go nowhere and no text stays to run into the next.
for (const [how, insert] of [['pasted', paste], ['dropped', drop]]) {
  test(`lines ${how} at once are entered one by one as the program asks, also after its end, where they go nowhere`, {timeout: 180000}, async () => {
    const page = await open(fileUrl());
    await screenShows(page, PROMPT_X);
    await page.focus('#line');
    await page.keyboard.type('0.');
    await insert(page, '5\r\n5\n0.0');
    await screenShows(page, PROMPT_X + '0.5\n' + PROMPT_N + '5\n' + PROMPT_E);
    assert.equal(await lineValue(page), '0.0');
    await typeLine(page, '01');
    await screenShows(page, WORKED_EXAMPLE);
    // The closing wait, with its line end.
    await insert(page, '\n');
    const ended = WORKED_EXAMPLE + '\n' + exited(0);
    await screenShows(page, ended);
    const told = ended + '\nПрограмма уже завершилась, ввод ей не передаётся. Новый запуск — кнопка «Новый запуск».';
    await insert(page, '0.5\n5\n0.0');
    await screenShows(page, told);
    assert.equal(await lineValue(page), '0.0');
    await page.$eval('#line', (line) => { line.value = ''; });
    await typeLine(page, '0.7');
    await page.keyboard.type('8');
    assert.equal(await lineValue(page), '8');
    assert.equal(await screenText(page), told);
    await page.close();
  });
}

// The keys that end the input, on a line with text: it is sent without a
// line end, and the next press on the now empty line ends the input, so
// that the program reads what it would read from a file holding "0.5".
// Neither press reaches the browser.
test('Ctrl+D, Ctrl+Z and the button on a line with text send the text, pressed again end the input', {timeout: 180000}, async () => {
  const page = await open(fileUrl());
  const file = await page.evaluate(async () => {
    const r = await window.lnseries.run(new TextEncoder().encode('0.5'));
    const decoded = (bytes) => new TextDecoder('windows-1251').decode(bytes).replace(/\r/g, '');
    return {stdout: decoded(r.stdout), stderr: decoded(r.stderr), status: r.status};
  });
  assert.equal(file.status, 1);
  await page.evaluate(() => {
    window.keysLeft = [];
    window.addEventListener('keydown', (event) => {
      if (event.ctrlKey && /^Key[DZ]$/.test(event.code) && !event.defaultPrevented) window.keysLeft.push(event.code);
    });
  });
  const presses = {
    'Ctrl+D': () => pressWithControl(page, 'KeyD'),
    'Ctrl+Z': () => pressWithControl(page, 'KeyZ'),
    'the button': () => page.click('#end'),
  };
  for (const [name, echo] of [['Ctrl+D', '^D'], ['Ctrl+Z', '^Z'], ['the button', '^Z']]) {
    await page.click('#restart');
    await screenShows(page, PROMPT_X);
    await page.keyboard.type('0.5');
    await presses[name]();
    await screenShows(page, PROMPT_X + '0.5');
    assert.equal(await lineValue(page), '', name);
    await presses[name]();
    await screenIncludes(page, exited(1));
    const shown = await screenText(page);
    assert.equal(shown, PROMPT_X + '0.5' + echo + '\n' + file.stdout.slice(PROMPT_X.length) + file.stderr + exited(1), name);
  }
  assert.deepEqual(await page.evaluate(() => window.keysLeft), []);
  await page.close();
});

test('a new run starts with an empty input line; once the program has ended, Enter says so and how to start again', {timeout: 180000}, async () => {
  const page = await open(fileUrl());
  await screenShows(page, PROMPT_X);
  await page.keyboard.type('0.7');
  await page.click('#restart');
  await screenShows(page, PROMPT_X);
  assert.equal(await lineValue(page), '');
  await page.click('#stop');
  await screenIncludes(page, STOPPED);
  await page.focus('#line');
  await typeLine(page, '0.5');
  await screenIncludes(page, 'Программа уже завершилась', 2000);
  assert.match(await screenText(page), /\^C\nПрограмма прервана \(Ctrl\+C\)\.\nПрограмма уже завершилась[^\n]*Новый запуск[^\n]*$/);
  await page.close();
});

// A line's cost: the time the page's main thread works for it (the Enter,
// the echo, the prompt, the layout and painting of what it added), on a
// screen of 100,000 characters in over 10,000 lines, against the same on a
// fresh screen. The wait for the worker is not counted: on a busy machine it
// is mostly the wait for a core. The two pages take turns, so that the
// machine's load weighs on both alike; the medians of the turns are compared.
test('a line costs as much on a full screen as on a fresh one', {timeout: 600000, ...CHROMIUM_ONLY}, async (t) => {
  const fresh = await open(fileUrl());
  const full = await open(fileUrl());
  await screenShows(fresh, PROMPT_X);
  await screenShows(full, PROMPT_X);
  // Each an x out of range, then asked again; the empty lines are skipped.
  const out = '1';
  const filler = Array(10000).fill('').concat(Array(2500).fill(out));
  await full.evaluate((lines) => {
    const line = document.getElementById('line');
    const send = document.getElementById('send');
    for (const text of lines) {
      line.value = text;
      send.click();
    }
  }, filler);
  const shownFill = PROMPT_X + '\n'.repeat(10000) + (out + '\n' + PROMPT_X).repeat(2500);
  await full.waitForFunction((n) => document.getElementById('screen').textContent.length >= n,
    {timeout: 300000, polling: 250}, shownFill.length);
  // What is on screen, whatever the order of echoes and prompts.
  const shown = await screenText(full);
  assert.equal(shown.length, shownFill.length);
  assert.equal(shown.split('\n').length, shownFill.split('\n').length);
  assert.ok(shownFill.length >= 100000);

  // The main thread's seconds per line, and the seconds from Enter to the
  // next prompt, of `count` lines, each entered once the prompt before it is
  // on screen.
  const perLine = async (page, count) => {
    const before = (await page.metrics()).TaskDuration;
    const latency = await page.evaluate(async (count, text, prompt) => {
      const screen = document.getElementById('screen');
      const line = document.getElementById('line');
      const send = document.getElementById('send');
      const lastText = () => {
        let node = screen;
        while (node.lastChild) node = node.lastChild;
        return node.nodeType === Node.TEXT_NODE ? node.data : '';
      };
      const start = performance.now();
      for (let i = 0; i < count; ++i) {
        line.value = text;
        send.click();
        await new Promise((resolve) => {
          const observer = new MutationObserver(() => {
            if (lastText().endsWith(prompt)) {
              observer.disconnect();
              resolve();
            }
          });
          observer.observe(screen, {childList: true, subtree: true, characterData: true});
        });
      }
      void screen.scrollHeight;
      // A frame, so that it is painted.
      await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      return (performance.now() - start) / count / 1000;
    }, count, out, PROMPT_X);
    return {work: ((await page.metrics()).TaskDuration - before) / count, latency};
  };

  const turns = {fresh: [], full: []};
  for (let turn = 0; turn < 31; ++turn) {
    await fresh.bringToFront();
    await fresh.click('#restart');
    await screenShows(fresh, PROMPT_X);
    turns.fresh.push(await perLine(fresh, 100));
    await full.bringToFront();
    turns.full.push(await perLine(full, 100));
  }
  const median = (values) => values.slice().sort((a, b) => a - b)[values.length >> 1];
  const ms = (values) => (median(values) * 1000).toFixed(3);
  const of = (which, what) => turns[which].map((r) => r[what]);
  const ratio = median(of('full', 'work')) / median(of('fresh', 'work'));
  const figures = `a line costs ${ratio.toFixed(2)} times as much at ${shownFill.length} characters: ` +
    `main thread ${ms(of('fresh', 'work'))} ms fresh, ${ms(of('full', 'work'))} ms full; ` +
    `Enter to prompt ${ms(of('fresh', 'latency'))} ms fresh, ${ms(of('full', 'latency'))} ms full (medians)`;
  t.diagnostic(figures);
  assert.ok(ratio <= 1.5, figures);
  await fresh.close();
  await full.close();
});

// A web server of the page that sends it with the policy its address asks
// for (none for ''): url(policy), close().
async function policyServer() {
  const page = fs.readFileSync(path.join(harness.folder, PAGE_NAME));
  const server = http.createServer((request, response) => {
    const policy = new URL(request.url, 'http://host').searchParams.get('policy');
    response.writeHead(200, Object.assign({'Content-Type': 'text/html'},
      policy ? {'Content-Security-Policy': policy} : {}));
    response.end(page);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: (policy) => `http://127.0.0.1:${server.address().port}/${PAGE_NAME}?policy=${encodeURIComponent(policy)}`,
    close: () => server.close(),
  };
}

// The page served with a Content-Security-Policy of its host's beside its
// own, or opened with JavaScript off: it runs, or says in a sentence what
// it is missing.
test('under a hostile host policy the page runs or says why it cannot', {timeout: 180000}, async (t) => {
  const server = await policyServer();
  const cannot = 'Программа не может запуститься: ';
  const cases = [
    {policy: "require-trusted-types-for 'script'", runs: true},
    {policy: "require-trusted-types-for 'script'; trusted-types 'none'", says: /Trusted Types/},
    {policy: "worker-src 'none'", says: /Web Worker.*worker-src/},
    {policy: "script-src 'unsafe-inline' blob:", says: /WebAssembly.*'wasm-unsafe-eval'/},
    // Scripts, but no forms.
    {policy: 'sandbox allow-scripts', runs: true},
    // None of the page's script runs: the page's markup says why.
    {policy: "default-src 'self'", says: /не выполнил скрипт страницы.*Content-Security-Policy/, dead: true},
    {policy: "script-src 'none'", says: /не выполнил скрипт страницы/, dead: true},
    {policy: 'sandbox', says: /песочнице без allow-scripts/, dead: true},
    {javaScript: false, says: /отключён JavaScript/, dead: true, ...CHROMIUM_ONLY},
  ];
  try {
    for (const c of cases) {
      await t.test(c.policy || 'JavaScript off', {skip: c.skip}, async () => {
        const tab = await harness.browser.newPage();
        try {
          if (c.javaScript === false) await tab.setJavaScriptEnabled(false);
          await tab.goto(server.url(c.policy || ''));
          if (c.runs) {
            await screenShows(tab, PROMPT_X, 10000);
            await tab.focus('#line');
            await typeLine(tab, '0.5');
            await screenShows(tab, PROMPT_X + '0.5\n' + PROMPT_N, 10000);
          } else {
            await tab.waitForFunction((cannot) => document.body.innerText.includes(cannot), {timeout: 10000}, cannot)
              .catch(() => {});
            const shown = await tab.evaluate(() => document.body.innerText);
            const sentence = shown.split('\n').find((l) => l.includes(cannot)) || '';
            assert.match(sentence, c.says, `the page shows ${JSON.stringify(shown)}`);
            assert.match(sentence, /\.$/);
            assert.equal(shown.split(cannot).length, 2, `one sentence: ${JSON.stringify(shown)}`);
            // Where nothing runs, no input line or button to try in vain.
            if (c.dead) assert.equal(await tab.$eval('#line', (line) => line.checkVisibility()), false);
          }
        } finally {
          await tab.close();
        }
      });
    }
  } finally {
    server.close();
  }
});

// Where the host keeps the exports from being saved, the page says so: a
// sandbox without allow-downloads, which says nothing to the page (it
// tells what it may be), and blob: images refused, which the PNG is drawn
// from. Served plainly, it says nothing.
test('the exports say when the host may refuse or refuses them', {timeout: 180000}, async (t) => {
  const server = await policyServer();
  const cases = [
    {policy: '', button: '#convergence-svg', says: /^$/},
    {policy: 'sandbox allow-scripts', button: '#convergence-svg', says: /песочнице.*allow-downloads/},
    {policy: 'sandbox allow-scripts', button: '#convergence-csv', says: /\.csv не сохранился.*allow-downloads/},
    {policy: "img-src 'none'", button: '#convergence-png', says: /^PNG не сохранён:.*img-src.*blob:/},
  ];
  try {
    for (const c of cases) {
      await t.test(`${c.policy || 'no policy'}, ${c.button}`, async () => {
        // Not watched: a refused image is logged as an error.
        const tab = await harness.browser.newPage();
        try {
          await tab.goto(server.url(c.policy));
          await screenShows(tab, PROMPT_X);
          await tab.focus('#line');
          await typeLines(tab, ['0.5', '5', '0.001']);
          await screenIncludes(tab, 'С учетом Е/10:');
          await tab.waitForFunction(() => !document.getElementById('convergence-svg').disabled);
          await tab.click(c.button);
          await new Promise((resolve) => setTimeout(resolve, 500));
          const note = await tab.$eval('#convergence-export-note', (p) => p.textContent);
          assert.match(note, c.says);
        } finally {
          await tab.close();
        }
      });
    }
  } finally {
    server.close();
  }
});

// Its script by its hash and the module's compilation, nothing else: the
// worker's script and the picture's PNG come from blobs of the page's own.
test('the page allows its own script by its hash, no inline script beside it, and blobs only as workers and images', () => {
  const html = fs.readFileSync(path.join(harness.folder, PAGE_NAME), 'utf8');
  const policy = /<meta http-equiv="Content-Security-Policy"\s+content="([^"]*)"/.exec(html)[1];
  const directives = new Map(policy.split(';').map((d) => d.trim().split(/\s+/)).map(([name, ...sources]) => [name, sources]));
  const scripts = [...html.matchAll(/<script( [^>]*)?>([^]*?)<\/script>/g)].filter((m) => m[1] === undefined);
  assert.equal(scripts.length, 1);
  const hash = require('node:crypto').createHash('sha256').update(scripts[0][2], 'utf8').digest('base64');
  assert.deepEqual(directives.get('script-src'), [`'sha256-${hash}'`, "'wasm-unsafe-eval'"]);
  assert.deepEqual(directives.get('default-src'), ["'none'"]);
  assert.deepEqual(directives.get('worker-src'), ['blob:']);
  assert.deepEqual(directives.get('img-src'), ['blob:']);
});

// Last: what every page before asked for.
test('no request leaves the machine, and the pages log no error', () => {
  const network = harness.seen.requests.filter((url) => !/^(file|blob|data):/.test(url) &&
    !/^http:\/\/127\.0\.0\.1:\d+\/lnseries\.html$/.test(url));
  assert.deepEqual(network, []);
  assert.ok(harness.seen.requests.length > 0);
  // Firefox asks a web server for its favicon.ico by itself, and says that
  // the page's policy (img-src) refuses it; the page asks for nothing.
  const ownIcon = (problem) => browserKind === 'firefox' && /\/favicon\.ico\b.*img-src/.test(problem);
  assert.deepEqual(harness.seen.problems.filter((problem) => !ownIcon(problem)), []);
});
