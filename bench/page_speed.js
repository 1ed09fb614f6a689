// The page's speed in headless chromium (not run by the tests): the N-term
// sum at x = 0.9999999999 in ns per term, and the program's longest run,
// each with the samples of the picture and without them.
//   node bench/page_speed.js build/web/lnseries.html
// (the browser driver from `npm ci --prefix tests/web`). Each figure is the
// best of three runs through window.lnseries.run, after the page's own start;
// the runs with and without samples take turns.
'use strict';
const path = require('node:path');
const {launchChromium} = require('../tests/web/browser');

const TERMS = 100000000;

async function main() {
  const {browser, close} = await launchChromium();
  try {
    const page = await browser.newPage();
    await page.goto('file://' + path.resolve(process.argv[2] || 'build/web/lnseries.html'));
    const seconds = (input) => page.evaluate(async (input) => {
      const best = {sampled: Infinity, plain: Infinity};
      for (let i = 0; i < 3; ++i) {
        for (const samples of [true, false]) {
          const start = performance.now();
          await window.lnseries.run(new TextEncoder().encode(input), {samples});
          const key = samples ? 'sampled' : 'plain';
          best[key] = Math.min(best[key], performance.now() - start);
        }
      }
      return {sampled: best.sampled / 1000, plain: best.plain / 1000};
    }, input);
    const show = (what, sampled, plain, unit) => console.log(`${what}: ${sampled.toFixed(2)} ${unit} with samples, ` +
      `${plain.toFixed(2)} ${unit} without (${((sampled / plain - 1) * 100).toFixed(1)} %)`);
    const one = await seconds('0.9999999999\n1\n0.5\n\n');
    const many = await seconds(`0.9999999999\n${TERMS}\n0.5\n\n`);
    const perTerm = (key) => (many[key] - one[key]) * 1e9 / (TERMS - 1);
    show('N-term sum, x = 0.9999999999', perTerm('sampled'), perTerm('plain'), 'ns per term');
    const worst = await seconds('0.9999999999999999\n2147483647\n5e-10\n\n');
    show('lnseries, x = 0.9999999999999999, N = 2147483647, E = 5e-10', worst.sampled, worst.plain, 's');
  } finally {
    await close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
