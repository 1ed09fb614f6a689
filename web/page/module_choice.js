// The module that runs the program. The page holds the program twice: the
// SIMD128 module, run where the browser's engine validates it, and the
// scalar module, run elsewhere and where the page's address asks for it
// (?module=scalar). Each has the worker's script built with it.
function chooseModule() {
  const moduleBytes = (id) => Uint8Array.from(atob(document.getElementById(id).textContent), (c) => c.charCodeAt(0));
  const hasWebAssembly = typeof WebAssembly === 'object';
  const simdBytes = moduleBytes('lnseries-module-simd128');
  const scalarAsked = new URLSearchParams(location.search).get('module') === 'scalar';
  const simd = hasWebAssembly && !scalarAsked && WebAssembly.validate(simdBytes);
  const {workerUrl, policyRefused} = workerScriptUrl(URL.createObjectURL(new Blob(
    [document.getElementById(simd ? 'lnseries-worker-simd128' : 'lnseries-worker').textContent],
    {type: 'text/javascript'})));
  const compiled = hasWebAssembly
    ? WebAssembly.compile(simd ? simdBytes : moduleBytes('lnseries-module'))
    : Promise.reject(new Error('no WebAssembly'));
  let note = '';
  if (hasWebAssembly) {
    note = simd
      ? 'Вычисления идут в модуле WebAssembly с SIMD128: по два числа за операцию.'
      : 'Вычисления идут в скалярном модуле WebAssembly' +
        (scalarAsked ? ', как просит адрес страницы (?module=scalar).' : ': браузер не поддерживает SIMD128.');
  }
  return {name: simd ? 'simd128' : 'scalar', note, workerUrl, policyRefused, compiled};
}

// Where the browser enforces Trusted Types, the worker's script comes
// through a policy of the page's own; without one (the page's policy may
// forbid it: policyRefused), the worker cannot start where they are
// enforced, and the run says why.
function workerScriptUrl(url) {
  if (!window.trustedTypes) return {workerUrl: url, policyRefused: false};
  try {
    const policy = window.trustedTypes.createPolicy('lnseries', {createScriptURL: () => url});
    return {workerUrl: policy.createScriptURL(url), policyRefused: false};
  } catch (e) {
    return {workerUrl: url, policyRefused: true};
  }
}
