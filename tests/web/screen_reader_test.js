// What a screen reader hears, found through chromium's accessibility tree:
// the page's live regions are the console's log, the exports' note and one
// status, which tells a long run's progress at most every few seconds and
// its end; the
// log's sealed blocks of lines, read as they came, are out of its live
// region, so that they are not read again.
//
//   LNSERIES_PAGE=build/web/lnseries.html node tests/web/screen_reader_test.js
'use strict';
const {test} = require('node:test');
const assert = require('node:assert/strict');
const {harnessForTests, PROMPT_X, screenIncludes, typeLines} = require('../../tools/web/harness');

// The least time between two announcements of a running run's progress.
const ANNOUNCED_AT_MOST_EVERY_MS = 3000;
const harness = harnessForTests();

// The accessibility tree's nodes, `live` (the politeness of the live region
// a node roots), the nearest live region root above a node, and
// `onDom(node, fn)`: fn run on the node's DOM node, its value.
async function accessibilityTree(page) {
  const client = await page.createCDPSession();
  await client.send('DOM.getDocument', {depth: -1});
  const {nodes} = await client.send('Accessibility.getFullAXTree');
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const live = (n) => {
    const property = (n.properties || []).find((p) => p.name === 'live');
    return property ? property.value.value : null;
  };
  const liveRoot = (n) => {
    for (let at = n; at; at = byId.get(at.parentId)) if (live(at) && live(at) !== 'off') return at;
    return null;
  };
  const onDom = async (n, fn) => {
    const {object} = await client.send('DOM.resolveNode', {backendNodeId: n.backendDOMNodeId});
    const {result} = await client.send('Runtime.callFunctionOn',
      {objectId: object.objectId, functionDeclaration: fn.toString(), returnByValue: true});
    return result.value;
  };
  return {nodes, live, liveRoot, onDom, detach: () => client.detach()};
}

test('the live regions are the console\'s log, the exports\' note and one status, which tells the progress at most every few seconds and the end', {timeout: 180000}, async () => {
  const page = await harness.open(harness.fileUrl());
  await screenIncludes(page, PROMPT_X);
  const tree = await accessibilityTree(page);
  const roots = tree.nodes.filter((n) => tree.live(n) && tree.live(n) !== 'off' && !n.ignored);
  const regions = await Promise.all(roots.map(async (n) => [await tree.onDom(n, function () { return this.id; }),
    n.role.value, tree.live(n)]));
  await tree.detach();
  regions.sort();
  assert.deepEqual(regions, [['convergence-announced', 'status', 'polite'], ['convergence-export-note', 'status', 'polite'],
                             ['screen', 'log', 'polite']]);

  // What the status says, and when, over a run of several seconds.
  await page.evaluate(() => {
    window.announcements = [];
    const status = document.getElementById('convergence-announced');
    new MutationObserver(() => window.announcements.push({at: performance.now(), text: status.textContent}))
      .observe(status, {childList: true, characterData: true, subtree: true});
  });
  await page.focus('#line');
  const started = await page.evaluate(() => performance.now());
  await typeLines(page, ['0.9999999999', '2147483647', '0.5']);
  await page.waitForFunction(() => /^Готово/.test(document.getElementById('convergence-progress').textContent),
    {timeout: 120000, polling: 50});
  const {announcements, ended} = await page.evaluate(() => ({announcements: window.announcements, ended: performance.now()}));
  const said = announcements.filter((a) => a.text !== '');
  const figures = JSON.stringify(said.map((a) => [Math.round(a.at - started), a.text]));
  assert.ok(ended - started > 2 * ANNOUNCED_AT_MOST_EVERY_MS, `a run long enough: ${figures}`);
  assert.match(said[said.length - 1].text, /^Готово: 2\s147\s483\s647 слагаемых, [\d,]+ с\.$/, figures);
  assert.ok(said.length >= 2, `the progress on the way: ${figures}`);
  for (let i = 1; i < said.length - 1; ++i) {
    assert.ok(said[i].at - said[i - 1].at >= ANNOUNCED_AT_MOST_EVERY_MS, figures);
  }
  await page.close();
});

test('the log\'s sealed blocks are out of its live region, its lines since in it', {timeout: 180000}, async () => {
  const page = await harness.open(harness.fileUrl());
  await screenIncludes(page, PROMPT_X);
  // 520 x out of range, each a line with its prompt, the prompt asked
  // again: five blocks of 100 lines sealed.
  await page.evaluate(() => {
    const line = document.getElementById('line');
    const send = document.getElementById('send');
    for (let i = 0; i < 520; ++i) {
      line.value = '1';
      send.click();
    }
  });
  await page.waitForFunction((prompt) => document.getElementById('screen').textContent.split(prompt).length === 522,
    {timeout: 60000, polling: 100}, PROMPT_X);
  const tree = await accessibilityTree(page);
  const texts = tree.nodes.filter((n) => n.role && n.role.value === 'StaticText' && !n.ignored && n.name &&
    n.name.value.includes(PROMPT_X));
  const placed = await Promise.all(texts.map(async (n) => {
    const off = await tree.onDom(n, function () {
      return this.parentElement.closest('[aria-live]').getAttribute('aria-live');
    });
    return {sealed: n.name.value.split('\n').length > 50, root: tree.liveRoot(n) !== null, off: off === 'off'};
  }));
  await tree.detach();
  const sealed = placed.filter((p) => p.sealed);
  assert.equal(sealed.length, 5, JSON.stringify(placed.length));
  assert.ok(sealed.every((p) => p.off), 'every sealed block has its live region off');
  const open = placed.filter((p) => !p.sealed);
  assert.ok(open.length > 0 && open.every((p) => p.root && !p.off), 'the lines since are in the log');
  await page.close();
});

test('the pages log no error', () => {
  assert.deepEqual(harness.seen.problems, []);
});
