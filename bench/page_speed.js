// The page's speed in headless chromium (not run by the tests): the N-term
// sum at x = 0.9999999999 in ns per term, and the program's longest run.
//   node bench/page_speed.js build/web/lnseries.html
// (the browser driver from `npm ci --prefix tests/web`). Each figure is the
// best of three runs through window.lnseries.run, after the page's own start.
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
      let best = Infinity;
      for (let i = 0; i < 3; ++i) {
        const start = performance.now();
        await window.lnseries.run(new TextEncoder().encode(input));
        best = Math.min(best, performance.now() - start);
      }
      return best / 1000;
    }, input);
    const one = await seconds('0.9999999999\n1\n0.5\n\n');
    const many = await seconds(`0.9999999999\n${TERMS}\n0.5\n\n`);
    console.log(`N-term sum, x = 0.9999999999: ${((many - one) * 1e9 / (TERMS - 1)).toFixed(2)} ns per term`);
    const worst = await seconds('0.9999999999999999\n2147483647\n5e-10\n\n');
    console.log(`lnseries, x = 0.9999999999999999, N = 2147483647, E = 5e-10: ${worst.toFixed(2)} s`);
  } finally {
    await close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
