// Runs of the program, each a Web Worker of its own made from the chosen
// module's worker script, with the module that the page compiled once, so
// that the page stays responsive while a long sum runs.
function createRunner(choice) {
  // One run. `on` has a handler for each type of message the run may send
  // (see worker.js), and `fault`, which gets a sentence that says what
  // ended the worker or kept it from starting.
  function start(settings, on) {
    let worker;
    try {
      worker = new Worker(choice.workerUrl);
    } catch (error) {
      Promise.resolve().then(() => on.fault(startProblem(error, choice)));
      return {postMessage() {}, terminate() {}};
    }
    worker.onmessage = (event) => {
      const handle = on[event.data.type];
      if (handle) handle(event.data);
    };
    // An error event with no message: the worker's script was not loaded.
    worker.onerror = (event) => {
      event.preventDefault();
      on.fault(startProblem(event.message ? event.message : null, choice));
    };
    choice.compiled.then((module) => {
      worker.postMessage(Object.assign({type: 'start', module, moduleName: pageFileName()}, settings));
    }, (error) => on.fault(startProblem(error, choice)));
    return worker;
  }

  // The whole program on the given standard input (bytes), with end of
  // input after it and standard output as a file receives it. The promise
  // gives {stdout, stderr, status, drawn}, the outputs as bytes, and what
  // the picture gets (see worker.js): {run, samples, counts}, or null with
  // options {samples: false}, for which the run takes no samples.
  function runWhole(input, options = {}) {
    const stdin = new Uint8Array(input);
    const sampled = options.samples !== false;
    return new Promise((resolve, reject) => {
      const outputs = {1: [], 2: []};
      const drawn = {run: null, samples: [], counts: []};
      const worker = start({console: false, input: stdin, samples: sampled}, {
        drawn(message) {
          drawn.run = message.run || drawn.run;
          drawn.samples.push(...message.samples);
          drawn.counts.push(...message.counts);
        },
        output(message) {
          outputs[message.stream].push(message.bytes);
        },
        exit(message) {
          worker.terminate();
          resolve({stdout: joined(outputs[1]), stderr: joined(outputs[2]), status: message.status,
                   drawn: sampled ? drawn : null});
        },
        fault(text) {
          worker.terminate();
          reject(new Error(text));
        },
      });
    });
  }

  return {start, runWhole};
}

// Why the program could not start, in a sentence for the page's user.
function startProblem(error, choice) {
  const cannot = 'Программа не может запуститься: ';
  if (typeof WebAssembly !== 'object') {
    return cannot + 'браузер не поддерживает WebAssembly или он в нём отключён.';
  }
  if (error instanceof WebAssembly.CompileError) {
    return cannot + 'политика безопасности страницы (Content-Security-Policy) не разрешает ' +
      'компилировать WebAssembly (нужен источник \'wasm-unsafe-eval\' в script-src).';
  }
  // The worker's script as a string where Trusted Types are enforced:
  // chromium names them, Firefox speaks of a sink type mismatch.
  if (error instanceof TypeError && (choice.policyRefused || /Trusted ?Type|TrustedScriptURL/i.test(error.message))) {
    return cannot + 'браузер требует Trusted Types, а политика безопасности страницы не разрешает ' +
      'ей создать свою политику Trusted Types «lnseries» для скрипта программы.';
  }
  if (error === null || error instanceof Error && error.name === 'SecurityError') {
    return cannot + 'браузер не запустил Web Worker, в котором работает программа: его запрещает ' +
      'политика безопасности страницы (Content-Security-Policy, директива worker-src) или браузер.';
  }
  return `Программа остановлена ошибкой: ${error}`;
}

// The module name of the failure report: the page's own file name.
function pageFileName() {
  const last = location.pathname.split('/').pop();
  try {
    return decodeURIComponent(last) || 'lnseries.html';
  } catch (e) {
    return last;
  }
}

function joined(pieces) {
  const all = new Uint8Array(pieces.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of pieces) {
    all.set(p, at);
    at += p.length;
  }
  return all;
}
