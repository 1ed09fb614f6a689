// Puts the scripts and the WebAssembly modules (as base64) into the page
// template, so that the page needs nothing beside itself: the scalar module
// and the SIMD128 module, each with the worker's script built with it.
//   node assemble_page.js TEMPLATE PAGE_SCRIPT WORKER_SCRIPT MODULE
//     SIMD128_WORKER_SCRIPT SIMD128_MODULE OUTPUT
'use strict';
const fs = require('fs');

const [template, pageScript, workerScript, modulePath, simdWorkerScript, simdModulePath, output] =
  process.argv.slice(2);
const parts = {
  PAGE_SCRIPT: fs.readFileSync(pageScript, 'utf8'),
  WORKER_SCRIPT: fs.readFileSync(workerScript, 'utf8'),
  MODULE: fs.readFileSync(modulePath).toString('base64'),
  SIMD128_WORKER_SCRIPT: fs.readFileSync(simdWorkerScript, 'utf8'),
  SIMD128_MODULE: fs.readFileSync(simdModulePath).toString('base64'),
};
let page = fs.readFileSync(template, 'utf8');
for (const [name, text] of Object.entries(parts)) {
  // Inside a script element the HTML parser looks for these.
  for (const mark of ['</script', '<!--']) {
    if (text.toLowerCase().includes(mark)) {
      console.error(`${name} contains ${mark}: it cannot go into a script element`);
      process.exit(1);
    }
  }
  const placeholder = `@${name}@`;
  if (page.split(placeholder).length !== 2) {
    console.error(`${template}: ${placeholder} must occur once`);
    process.exit(1);
  }
  page = page.replace(placeholder, () => text);
}
fs.writeFileSync(output, page);
