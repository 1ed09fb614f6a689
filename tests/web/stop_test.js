// A stopped run stops computing: the processor time of the browser's
// processes in the 2 s after the stop button, Ctrl+C or a new run, in the
// walk of the N-term sum and in s2's loop, through each module, against the
// same 2 s of a page waiting at a prompt (for a new run, of a new run
// started at a prompt).
//
//   LNSERIES_PAGE=build/web/lnseries.html node tests/web/stop_test.js
'use strict';
const {test} = require('node:test');
const assert = require('node:assert/strict');
const {harnessForTests, PROMPT_X, screenIncludes, typeLines} = require('../../tools/web/harness');

const WATCHED_MS = 2000;
// What a stopped run may take beyond an idle page in those 2 s.
const ALLOWED_MS = 100;
const harness = harnessForTests();

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function processorOver(ms) {
  const start = harness.processorMs();
  await pause(ms);
  return harness.processorMs() - start;
}

const stops = {
  'the stop button': {stop: (page) => page.click('#stop'), idle: 'prompt'},
  'Ctrl+C': {
    stop: async (page) => {
      await page.keyboard.down('Control');
      await page.keyboard.press('KeyC');
      await page.keyboard.up('Control');
    },
    idle: 'prompt',
  },
  'a new run': {stop: (page) => page.click('#restart'), idle: 'restart'},
};
// Runs of several seconds, stopped a second after the line shown.
const runs = [
  {what: 'in the N-term sum', lines: ['0.9999999999', '2147483647', '0.5'], shown: 'Точная:'},
  {what: 'in s2\'s loop', lines: ['0.9999999999999999', '1', '5e-10'], shown: 'Для N:'},
];

for (const module of ['simd128', 'scalar']) {
  test(`a stopped run takes no processor time, ${module} module`, {timeout: 300000}, async (t) => {
    const page = await harness.open(harness.fileUrl(module === 'scalar' ? '?module=scalar' : ''));
    assert.equal(await page.evaluate(() => window.lnseries.module), module);
    await screenIncludes(page, PROMPT_X);
    // The page's own start (the warm-up run) is over.
    await pause(1000);
    const idle = {prompt: await processorOver(WATCHED_MS)};
    await page.click('#restart');
    idle.restart = await processorOver(WATCHED_MS);
    for (const run of runs) {
      for (const [name, {stop, idle: kind}] of Object.entries(stops)) {
        await t.test(`${name} ${run.what}`, async () => {
          await page.click('#restart');
          await screenIncludes(page, PROMPT_X);
          await page.focus('#line');
          await typeLines(page, run.lines);
          await screenIncludes(page, run.shown);
          const running = await processorOver(1000);
          await stop(page);
          const stopped = await processorOver(WATCHED_MS);
          const figures = `${stopped} ms in the 2 s after the stop, ${idle[kind]} ms idle, ${running} ms in ` +
            'the second before it';
          t.diagnostic(`${name} ${run.what}: ${figures}`);
          assert.ok(running >= 500, `the run computed: ${figures}`);
          assert.ok(stopped <= idle[kind] + ALLOWED_MS, figures);
        });
      }
    }
    await page.close();
  });
}

test('the pages log no error', () => {
  assert.deepEqual(harness.seen.problems, []);
});
