// The page's console: each run of the program is a Web Worker made from the
// worker's script in this page (web/worker.js and the program), with the
// WebAssembly module that the page compiles once, so the page stays
// responsive while a long sum runs. Typed lines go to the run's
// standard input, its output comes back as CP1251 bytes and is shown as the
// text they encode. window.lnseries.run(bytes) runs the program on given
// standard input for automated tests, window.lnseries.module names the
// module that runs it.
'use strict';
(() => {
  // The page holds the program twice: the SIMD128 module, run where the
  // browser's engine validates it, and the scalar module, run elsewhere and
  // where the page's address asks for it (?module=scalar). Each has the
  // worker's script built with it.
  const moduleBytes = (id) => Uint8Array.from(atob(document.getElementById(id).textContent), (c) => c.charCodeAt(0));
  const hasWebAssembly = typeof WebAssembly === 'object';
  const simdBytes = moduleBytes('lnseries-module-simd128');
  const scalarAsked = new URLSearchParams(location.search).get('module') === 'scalar';
  const simd = hasWebAssembly && !scalarAsked && WebAssembly.validate(simdBytes);
  const chosen = simd ? 'simd128' : 'scalar';
  const workerUrl = workerScriptUrl(URL.createObjectURL(new Blob(
    [document.getElementById(simd ? 'lnseries-worker-simd128' : 'lnseries-worker').textContent],
    {type: 'text/javascript'})));
  const compiled = compileModule();
  if (hasWebAssembly) {
    document.getElementById('module-note').textContent = simd
      ? 'Вычисления идут в модуле WebAssembly с SIMD128: по два числа за операцию.'
      : 'Вычисления идут в скалярном модуле WebAssembly' +
        (scalarAsked ? ', как просит адрес страницы (?module=scalar).' : ': браузер не поддерживает SIMD128.');
  }
  const screen = document.getElementById('screen');
  // The picture of the sums under the console (convergence_plot.js).
  const plot = createConvergencePlot(document.getElementById('convergence'));
  const form = document.getElementById('entry');
  const line = document.getElementById('line');
  const buttons = {
    send: document.getElementById('send'),
    end: document.getElementById('end'),
    stop: document.getElementById('stop'),
    restart: document.getElementById('restart'),
  };

  // Where the browser enforces Trusted Types, the worker's script comes
  // through a policy of the page's own; without one (the page's policy may
  // forbid it), the worker cannot start, and the run says why.
  function workerScriptUrl(url) {
    try {
      return window.trustedTypes.createPolicy('lnseries', {createScriptURL: () => url}).createScriptURL(url);
    } catch (e) {
      return url;
    }
  }

  function compileModule() {
    if (!hasWebAssembly) return Promise.reject(new Error('no WebAssembly'));
    return WebAssembly.compile(simd ? simdBytes : moduleBytes('lnseries-module'));
  }

  // Why the program could not start, in a sentence for the page's user.
  function startProblem(error) {
    const cannot = 'Программа не может запуститься: ';
    if (typeof WebAssembly !== 'object') {
      return cannot + 'браузер не поддерживает WebAssembly или он в нём отключён.';
    }
    if (error instanceof WebAssembly.CompileError) {
      return cannot + 'политика безопасности страницы (Content-Security-Policy) не разрешает ' +
        'компилировать WebAssembly (нужен источник \'wasm-unsafe-eval\' в script-src).';
    }
    if (error instanceof TypeError && /Trusted ?Type|TrustedScriptURL/i.test(error.message)) {
      return cannot + 'браузер требует Trusted Types, а политика безопасности страницы не разрешает ' +
        'ей создать свою политику Trusted Types «lnseries» для скрипта программы.';
    }
    if (error === null || error instanceof Error && error.name === 'SecurityError') {
      return cannot + 'браузер не запустил Web Worker, в котором работает программа: его запрещает ' +
        'политика безопасности страницы (Content-Security-Policy, директива worker-src) или браузер.';
    }
    return `Программа остановлена ошибкой: ${error}`;
  }

  const decoders = new Map();
  function decode(bytes, codePage) {
    if (!decoders.has(codePage)) {
      let decoder;
      try {
        decoder = new TextDecoder('windows-' + codePage);
      } catch (e) {
        decoder = new TextDecoder('windows-1252');
      }
      decoders.set(codePage, decoder);
    }
    return decoders.get(codePage).decode(bytes);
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

  // One run of the program; onMessage gets its messages (see worker.js),
  // onFault a sentence that says what ended the worker or kept it from
  // starting.
  function startRun(settings, onMessage, onFault) {
    let worker;
    try {
      worker = new Worker(workerUrl);
    } catch (error) {
      Promise.resolve().then(() => onFault(startProblem(error)));
      return {postMessage() {}, terminate() {}};
    }
    worker.onmessage = (event) => onMessage(event.data);
    // An error event with no message: the worker's script was not loaded.
    worker.onerror = (event) => {
      event.preventDefault();
      onFault(startProblem(event.message ? event.message : null));
    };
    compiled.then((module) => {
      worker.postMessage(Object.assign({type: 'start', module, moduleName: pageFileName()}, settings));
    }, (error) => onFault(startProblem(error)));
    return worker;
  }

  // The screen. Each line is an element of its own, and the screen is
  // scrolled to its end once a frame, not once a piece of output, so that a
  // new line is laid out by itself. Lines are kept in blocks of
  // LINES_PER_BLOCK, a full block sealed (its lines made one text), and
  // blocks in chapters of BLOCKS_PER_CHAPTER, a full chapter skipped by the
  // browser while it is out of view: the page holds a few nodes per block,
  // and what each frame visits grows by one chapter in 2,000 lines. The text
  // of the screen (textContent) is all that was shown, line ends included.
  const LINES_PER_BLOCK = 100;
  const BLOCKS_PER_CHAPTER = 20;
  let openLine = null; // the text node of the line not yet ended
  let scrollPending = false;

  function clearScreen() {
    screen.textContent = '';
    openLine = null;
  }

  function appendDiv(parent, className) {
    const div = parent.appendChild(document.createElement('div'));
    if (className) div.className = className;
    return div;
  }

  function newLine() {
    let chapter = screen.lastChild;
    if (!chapter || chapter.className !== 'chapter') chapter = appendDiv(screen, 'chapter');
    let block = chapter.lastChild;
    if (!block || block.childElementCount >= LINES_PER_BLOCK) {
      if (block) block.textContent = block.textContent;
      if (chapter.childElementCount >= BLOCKS_PER_CHAPTER) {
        chapter.classList.add('full');
        chapter = appendDiv(screen, 'chapter');
      }
      block = appendDiv(chapter, 'lines');
    }
    return appendDiv(block).appendChild(document.createTextNode(''));
  }

  function showLines(text) {
    for (let at = 0; at < text.length;) {
      const end = text.indexOf('\n', at);
      const next = end < 0 ? text.length : end + 1;
      if (!openLine) openLine = newLine();
      openLine.appendData(text.slice(at, next));
      if (end >= 0) openLine = null;
      at = next;
    }
  }

  // Standard error and the status lines: text of the same kind as the last
  // piece joins it.
  function showApart(text, kind) {
    const last = screen.lastChild;
    if (last && last.className === kind) {
      last.textContent += text;
    } else {
      const span = screen.appendChild(document.createElement('span'));
      span.className = kind;
      span.textContent = text;
    }
    openLine = null;
  }

  function keepEndInView() {
    if (scrollPending) return;
    scrollPending = true;
    requestAnimationFrame(() => {
      scrollPending = false;
      screen.scrollTop = screen.scrollHeight;
    });
  }

  // Appends text to the screen. A terminal shows CR LF as one line end.
  function show(text, kind) {
    text = text.replace(/\r/g, '');
    if (kind) showApart(text, kind);
    else showLines(text);
    keepEndInView();
  }

  let current = null; // the interactive run: {worker, running, reading, queue, told}

  function updateButtons() {
    const running = current !== null && current.running;
    buttons.send.disabled = buttons.end.disabled = buttons.stop.disabled = !running;
  }

  function finish(run, status) {
    if (!run.running) return;
    run.running = false;
    run.queue = [];
    run.worker.terminate();
    plot.finish(status);
    show(status, 'status');
    updateButtons();
  }

  function newRun() {
    if (current) finish(current, 'Программа прервана.');
    clearScreen();
    plot.start();
    line.value = '';
    const run = {worker: null, running: true, reading: false, queue: [], told: false};
    current = run;
    run.worker = startRun({console: true}, (message) => {
      if (message.type === 'drawn') {
        plot.draw(message);
      } else if (message.type === 'output') {
        show(decode(message.bytes, message.codePage), message.stream === 2 ? 'stderr' : null);
      } else if (message.type === 'reading') {
        run.reading = true;
        deliver(run);
      } else if (message.type === 'exit') {
        finish(run, `Программа завершилась, код завершения ${message.status}.`);
      }
    }, (sentence) => finish(run, sentence));
    updateButtons();
  }

  // As Ctrl+C at a console: the process ends at once, without a report.
  function interrupt() {
    if (!current || !current.running) return;
    show('^C\n');
    finish(current, 'Программа прервана (Ctrl+C).');
  }

  // Type-ahead, as at a console: what is entered (a line, a pasted line, the
  // text before Ctrl+D, the end of input) waits until the program reads, and
  // is echoed as it is read. item: {message to the worker, echo}.
  function enter(item) {
    current.queue.push(item);
    deliver(current);
  }

  function deliver(run) {
    if (!run.running || !run.reading || run.queue.length === 0) return;
    const item = run.queue.shift();
    run.reading = false;
    show(item.echo);
    run.worker.postMessage(item.message);
  }

  // A console delivers a line with CR LF.
  const typedLine = (text) => ({message: {type: 'input', text: text + '\r\n'}, echo: text + '\n'});

  // Once the program has ended, the input goes nowhere: the screen says so, once a run.
  function tellEnded() {
    if (!current || current.told) return;
    current.told = true;
    show('\nПрограмма уже завершилась, ввод ей не передаётся. Новый запуск — кнопка «Новый запуск».',
      'status');
  }

  function submitLine() {
    line.focus();
    if (!current || !current.running) return tellEnded();
    const text = line.value;
    line.value = '';
    enter(typedLine(text));
  }

  // As at a POSIX terminal: on an empty line, the end of input; otherwise
  // the text typed so far, without a line end.
  function endInput(echo) {
    if (!current || !current.running) return tellEnded();
    const text = line.value;
    line.value = '';
    enter(text === '' ? {message: {type: 'end'}, echo: echo + '\n'} : {message: {type: 'input', text}, echo: text});
  }

  // Enter is taken here, not by submitting the form, so that the page works
  // where forms may not be submitted (a sandbox without allow-forms).
  form.addEventListener('submit', (event) => event.preventDefault());
  buttons.send.addEventListener('click', (event) => {
    event.preventDefault();
    submitLine();
  });

  // A pasted text of several lines is entered line by line; its last,
  // unfinished line stays in the input line.
  line.addEventListener('paste', (event) => {
    const pasted = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
    if (!/[\r\n]/.test(pasted) || !current || !current.running) return;
    event.preventDefault();
    const before = line.value.slice(0, line.selectionStart);
    const after = line.value.slice(line.selectionEnd);
    const lines = (before + pasted).split(/\r\n|\r|\n/);
    const last = lines.pop();
    line.value = last + after;
    line.setSelectionRange(last.length, last.length);
    for (const text of lines) enter(typedLine(text));
  });

  // Keys by their place on the keyboard, whatever the layout.
  line.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && !event.isComposing && !event.ctrlKey && !event.altKey && !event.metaKey) {
      event.preventDefault();
      submitLine();
      return;
    }
    if (!event.ctrlKey || event.altKey || event.metaKey || event.shiftKey) return;
    if (event.code === 'KeyD' || event.code === 'KeyZ') {
      event.preventDefault();
      endInput(event.code === 'KeyD' ? '^D' : '^Z');
    } else if (event.code === 'KeyC' && line.selectionStart === line.selectionEnd &&
               String(window.getSelection()) === '') {
      event.preventDefault();
      interrupt();
    }
  });

  buttons.end.addEventListener('click', () => { endInput('^Z'); line.focus(); });
  buttons.stop.addEventListener('click', () => { interrupt(); line.focus(); });
  buttons.restart.addEventListener('click', () => { newRun(); line.focus(); });
  // The input line keeps the focus, unless text on the screen is being selected.
  screen.addEventListener('click', () => {
    if (String(window.getSelection()) === '') line.focus();
  });

  function joined(pieces) {
    const all = new Uint8Array(pieces.reduce((n, p) => n + p.length, 0));
    let at = 0;
    for (const p of pieces) {
      all.set(p, at);
      at += p.length;
    }
    return all;
  }

  // The test hook: the whole program on the given standard input (bytes),
  // with end of input after it and standard output as a file receives it.
  // The promise gives {stdout, stderr, status, drawn}, the outputs as bytes,
  // and what the picture gets (see worker.js): {run, samples, counts}, or
  // null with options {samples: false}, for which the run takes no samples.
  window.lnseries = Object.freeze({
    // The module that runs the program: 'simd128' or 'scalar'.
    module: chosen,
    run(input, options = {}) {
      const stdin = new Uint8Array(input);
      const sampled = options.samples !== false;
      return new Promise((resolve, reject) => {
        const outputs = {1: [], 2: []};
        const drawn = {run: null, samples: [], counts: []};
        const worker = startRun({console: false, input: stdin, samples: sampled}, (message) => {
          if (message.type === 'drawn') {
            drawn.run = message.run || drawn.run;
            drawn.samples.push(...message.samples);
            drawn.counts.push(...message.counts);
          } else if (message.type === 'output') {
            outputs[message.stream].push(message.bytes);
          } else if (message.type === 'exit') {
            worker.terminate();
            resolve({stdout: joined(outputs[1]), stderr: joined(outputs[2]), status: message.status,
                     drawn: sampled ? drawn : null});
          }
        }, (text) => {
          worker.terminate();
          reject(new Error(text));
        });
      });
    },
  });

  // A loop runs on the code it was entered with, and the engine optimises a
  // function only once it has run for a while: a short run in the
  // background at the start lets the sums of later runs start on optimised
  // code. Its output is not shown.
  window.lnseries.run(new TextEncoder().encode('0.9999999999\n300000\n0.0001\n\n')).catch(() => {});

  newRun();
  line.focus();
})();
