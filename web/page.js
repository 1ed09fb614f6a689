// The page's console: each run of the program is a Web Worker made from the
// worker's script in this page (web/worker.js and the program), with the
// WebAssembly module that the page compiles once, so the page stays
// responsive while a long sum runs. Typed lines go to the run's
// standard input, its output comes back as CP1251 bytes and is shown as the
// text they encode. window.lnseries.run(bytes) runs the program on given
// standard input for automated tests.
'use strict';
(() => {
  const workerUrl = URL.createObjectURL(new Blob(
    [document.getElementById('lnseries-worker').textContent], {type: 'text/javascript'}));
  const compiled = WebAssembly.compile(Uint8Array.from(
    atob(document.getElementById('lnseries-module').textContent), (c) => c.charCodeAt(0)));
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
  // onFault the text of an error that ended the worker.
  function startRun(settings, onMessage, onFault) {
    const worker = new Worker(workerUrl);
    worker.onmessage = (event) => onMessage(event.data);
    worker.onerror = (event) => {
      event.preventDefault();
      onFault(event.message || String(event));
    };
    compiled.then((module) => {
      worker.postMessage(Object.assign({type: 'start', module, moduleName: pageFileName()}, settings));
    }, (error) => onFault(String(error)));
    return worker;
  }

  // Appends text to the screen; text of the same kind as the last piece
  // (standard error, a status line) joins it. A terminal shows CR LF as one
  // line end.
  function show(text, kind) {
    text = text.replace(/\r/g, '');
    const last = screen.lastChild;
    if (kind) {
      if (last && last.nodeType === Node.ELEMENT_NODE && last.className === kind) {
        last.textContent += text;
      } else {
        const span = document.createElement('span');
        span.className = kind;
        span.textContent = text;
        screen.appendChild(span);
      }
    } else if (last && last.nodeType === Node.TEXT_NODE) {
      last.appendData(text);
    } else {
      screen.appendChild(document.createTextNode(text));
    }
    screen.scrollTop = screen.scrollHeight;
  }

  let current = null; // the interactive run: {worker, running}

  function updateButtons() {
    const running = current !== null && current.running;
    buttons.send.disabled = buttons.end.disabled = buttons.stop.disabled = !running;
  }

  function finish(run, status) {
    if (!run.running) return;
    run.running = false;
    run.worker.terminate();
    plot.finish(status);
    show(status, 'status');
    updateButtons();
  }

  function newRun() {
    if (current) finish(current, 'Программа прервана.');
    screen.textContent = '';
    plot.start();
    const run = {worker: null, running: true};
    run.worker = startRun({console: true}, (message) => {
      if (message.type === 'drawn') {
        plot.draw(message);
      } else if (message.type === 'output') {
        show(decode(message.bytes, message.codePage), message.stream === 2 ? 'stderr' : null);
      } else if (message.type === 'exit') {
        finish(run, `Программа завершилась, код завершения ${message.status}.`);
      }
    }, (text) => finish(run, `Программа остановлена ошибкой: ${text}`));
    current = run;
    updateButtons();
  }

  // As Ctrl+C at a console: the process ends at once, without a report.
  function interrupt() {
    if (!current || !current.running) return;
    show('^C\n');
    finish(current, 'Программа прервана (Ctrl+C).');
  }

  function endInput(echo) {
    if (!current || !current.running) return;
    show(echo + '\n');
    current.worker.postMessage({type: 'end'});
  }

  form.addEventListener('submit', (event) => {
    event.preventDefault();
    line.focus();
    if (!current || !current.running) return;
    const text = line.value;
    line.value = '';
    show(text + '\n');
    // A console delivers a typed line with CR LF.
    current.worker.postMessage({type: 'input', text: text + '\r\n'});
  });

  // Keys by their place on the keyboard, whatever the layout.
  line.addEventListener('keydown', (event) => {
    if (!event.ctrlKey || event.altKey || event.metaKey || event.shiftKey) return;
    if ((event.code === 'KeyD' || event.code === 'KeyZ') && line.value === '') {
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
  window.lnseries.run(new TextEncoder().encode('0.9999999999\n300000\n0.0001\n\n'));

  newRun();
  line.focus();
})();
