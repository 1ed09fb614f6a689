// Puts the scripts and the WebAssembly modules (as base64) into the page
// template, so that the page needs nothing beside itself: the scalar module
// and the SIMD128 module, each with the worker's script built with it; and
// the hash of the page's script into its Content-Security-Policy:
//   node assemble_page.js TEMPLATE PAGE_SCRIPTS WORKER_SCRIPT MODULE
//     SIMD128_WORKER_SCRIPT SIMD128_MODULE OUTPUT
// PAGE_SCRIPTS: the page's scripts, separated by commas, joined in that
// order into the page's one script, in the scope of one function, so that
// they share their names and add none to the page's global scope.
'use strict';
const crypto = require('crypto');
const fs = require('fs');

const [template, pageScripts, workerScript, modulePath, simdWorkerScript, simdModulePath, output] =
  process.argv.slice(2);
// The HTML parser reads CR LF and CR as LF: the hash is of what it reads.
const script = ["'use strict';", '(() => {']
  .concat(pageScripts.split(',').map((file) => fs.readFileSync(file, 'utf8')), '})();\n').join('\n')
  .replace(/\r\n?/g, '\n');
const parts = {
  PAGE_SCRIPT_HASH: 'sha256-' + crypto.createHash('sha256').update(script, 'utf8').digest('base64'),
  PAGE_SCRIPT: script,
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
