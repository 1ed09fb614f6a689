// The page's speed in headless chromium (not run by the tests), against the
// floor of the browser measured in the same run: a chain of dependent
// binary64 multiplications, which the running power is, timed in a worker of
// the same page. Printed for each module the page holds (the one it picks,
// then the scalar module forced by `?module=scalar`, where the page has two):
// the N-term sum at x = 0.9999999999 and the tolerance loops at the same x in
// ns per term, and the program's longest run, each with its ratio to the
// floor (for the longest run, to 2^31 multiplications); the N-term sum and
// the longest run with the samples of the picture and without them.
//   node bench/page_speed.js [build/web/lnseries.html [ROUNDS]]
// (the browser driver from `npm ci --prefix tools/web`). Each figure is the
// best of ROUNDS runs (3 by default) through window.lnseries.run, after the
// page's own start; the runs with and without samples take turns.
'use strict';
const {startHarness} = require('../tools/web/harness');

const TERMS = 100000000;
const MULTIPLICATIONS = 200000000;
const LONGEST = 2147483647;

// In a worker of the page: the best time of a chain of dependent
// multiplications, in ns per multiplication. The factors come from outside,
// so that the engine cannot fold them, and keep the power normal.
const FLOOR_WORKER = `
self.onmessage = (event) => {
  const {count, rounds, factors} = event.data;
  let best = Infinity;
  let a = 1;
  for (let round = 0; round < rounds; ++round) {
    const start = performance.now();
    for (let i = 0; i < count; i += 2) a = (a * factors[0]) * factors[1];
    best = Math.min(best, performance.now() - start);
  }
  self.postMessage({ns: best * 1e6 / count, a});
};`;

function floorNs(page, rounds) {
  return page.evaluate((script, count, rounds) => new Promise((resolve, reject) => {
    const worker = new Worker(URL.createObjectURL(new Blob([script], {type: 'text/javascript'})));
    worker.onmessage = (event) => {
      worker.terminate();
      resolve(event.data.ns);
    };
    worker.onerror = (event) => reject(new Error(event.message));
    worker.postMessage({count, rounds, factors: [0.9999999999, 1 / 0.9999999999]});
  }), FLOOR_WORKER, MULTIPLICATIONS, rounds);
}

// The best times of a run in seconds, with the samples (sampled) and
// without them (plain), and its standard output as text.
function timed(page, input, rounds) {
  return page.evaluate(async (input, rounds) => {
    const best = {sampled: Infinity, plain: Infinity};
    let stdout = '';
    for (let i = 0; i < rounds; ++i) {
      for (const samples of [true, false]) {
        const start = performance.now();
        const r = await window.lnseries.run(new TextEncoder().encode(input), {samples});
        const key = samples ? 'sampled' : 'plain';
        best[key] = Math.min(best[key], performance.now() - start);
        stdout = String.fromCharCode(...r.stdout);
      }
    }
    return {sampled: best.sampled / 1000, plain: best.plain / 1000, stdout};
  }, input, rounds);
}

// The count of terms of the sum that ends with E/10, from the result report.
function lastCount(stdout) {
  const match = /(\d+) \|s-s3\|/.exec(stdout);
  if (!match) throw new Error(`no count of s3 in ${JSON.stringify(stdout)}`);
  return Number(match[1]);
}

const ratio = (value, floor) => `${(value / floor).toFixed(2)}x`;

// A figure with the samples and without them, each with its ratio to floor.
function show(what, sampled, plain, unit, floor) {
  console.log(`  ${what}: ${sampled.toFixed(2)} ${unit} with samples, ${ratio(sampled, floor)}; ` +
              `${plain.toFixed(2)} ${unit} without, ${ratio(plain, floor)} ` +
              `(samples ${((sampled / plain - 1) * 100).toFixed(1)} %)`);
}

async function measure(harness, query, rounds) {
  const page = await harness.open(harness.fileUrl(query));
  try {
    const module = await page.evaluate(() => window.lnseries.module || 'scalar');
    // The page may still be busy with its own start (its warm-up run) when
    // it opens, which slows a chain timed then: the floor is timed again
    // after the runs, and the lower of the two kept.
    const early = await floorNs(page, rounds);
    const one = await timed(page, '0.9999999999\n1\n0.5\n\n', rounds);
    const many = await timed(page, `0.9999999999\n${TERMS}\n0.5\n\n`, rounds);
    const tolerance = await timed(page, '0.9999999999\n1\n1e-7\n\n', rounds);
    const worst = await timed(page, `0.9999999999999999\n${LONGEST}\n5e-10\n\n`, rounds);
    const floor = Math.min(early, await floorNs(page, rounds));
    const nTerm = (key) => (many[key] - one[key]) * 1e9 / (TERMS - 1);
    const perTolerance = (tolerance.plain - one.plain) * 1e9 / lastCount(tolerance.stdout);
    console.log(`module ${module}`);
    console.log(`  floor, a chain of binary64 multiplications: ${floor.toFixed(3)} ns per multiplication`);
    show('N-term sum, x = 0.9999999999', nTerm('sampled'), nTerm('plain'), 'ns per term', floor);
    console.log(`  tolerance loops, x = 0.9999999999, E = 1e-7: ${perTolerance.toFixed(2)} ns per term, ` +
                `${ratio(perTolerance, floor)} (without samples)`);
    show(`lnseries, x = 0.9999999999999999, N = ${LONGEST}, E = 5e-10`, worst.sampled, worst.plain, 's',
         LONGEST * floor * 1e-9);
    return module;
  } finally {
    await page.close();
  }
}

async function main() {
  const rounds = Number(process.argv[3] || 3);
  const harness = await startHarness(process.argv[2] || 'build/web/lnseries.html');
  try {
    if (await measure(harness, '', rounds) !== 'scalar') await measure(harness, '?module=scalar', rounds);
  } finally {
    await harness.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
