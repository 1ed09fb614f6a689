// The test hook: window.lnseries.run(bytes, options) runs the whole program
// on the given standard input (runner.runWhole), window.lnseries.module
// names the module that runs it: 'simd128' or 'scalar'.
function installTestHook(runner, moduleName) {
  window.lnseries = Object.freeze({
    module: moduleName,
    run: (input, options) => runner.runWhole(input, options),
  });
}
