// The interactive run and its type-ahead, as at a console: what is entered
// (a line, a pasted line, the text before Ctrl+D, the end of input) waits
// until the program reads, and is echoed as it is read.
function createSession(runner, screen, plot, line, buttons) {
  let current = null; // the run: {worker, running, reading, queue, told}

  function updateButtons() {
    const running = isRunning();
    buttons.send.disabled = buttons.end.disabled = buttons.stop.disabled = !running;
  }

  const isRunning = () => current !== null && current.running;

  function finish(run, status) {
    if (!run.running) return;
    run.running = false;
    run.queue = [];
    run.worker.terminate();
    plot.finish(status);
    screen.show(status, 'status');
    updateButtons();
  }

  function newRun() {
    if (current) finish(current, 'Программа прервана.');
    screen.clear();
    plot.start();
    line.value = '';
    const run = {worker: null, running: true, reading: false, queue: [], told: false};
    current = run;
    run.worker = runner.start({console: true}, {
      drawn: (message) => plot.draw(message),
      output: (message) => screen.showOutput(message.bytes, message.codePage, message.stream),
      reading() {
        run.reading = true;
        deliver(run);
      },
      exit: (message) => finish(run, `Программа завершилась, код завершения ${message.status}.`),
      fault: (sentence) => finish(run, sentence),
    });
    updateButtons();
  }

  // As Ctrl+C at a console: the process ends at once, without a report.
  function interrupt() {
    if (!isRunning()) return;
    screen.show('^C\n');
    finish(current, 'Программа прервана (Ctrl+C).');
  }

  // item: {message to the worker, echo}.
  function enter(item) {
    current.queue.push(item);
    deliver(current);
  }

  function deliver(run) {
    if (!run.running || !run.reading || run.queue.length === 0) return;
    const item = run.queue.shift();
    run.reading = false;
    screen.show(item.echo);
    run.worker.postMessage(item.message);
  }

  // A console delivers a line with CR LF.
  const typedLine = (text) => ({message: {type: 'input', text: text + '\r\n'}, echo: text + '\n'});

  // Once the program has ended, the input goes nowhere: the screen says so, once a run.
  function tellEnded() {
    if (!current || current.told) return;
    current.told = true;
    screen.show('\nПрограмма уже завершилась, ввод ей не передаётся. Новый запуск — кнопка «Новый запуск».',
      'status');
  }

  // The input line's text as a line. Once the program has ended it goes
  // nowhere, as at a console, and does not stay to run into the next.
  function submitLine() {
    line.focus();
    const text = line.value;
    line.value = '';
    enterLines([text]);
  }

  // Whole lines, each as if typed and entered.
  function enterLines(lines) {
    if (!isRunning()) return tellEnded();
    for (const text of lines) enter(typedLine(text));
  }

  // As at a POSIX terminal: on an empty line, the end of input; otherwise
  // the text typed so far, without a line end.
  function endInput(echo) {
    const text = line.value;
    line.value = '';
    if (!isRunning()) return tellEnded();
    enter(text === '' ? {message: {type: 'end'}, echo: echo + '\n'} : {message: {type: 'input', text}, echo: text});
  }

  return {newRun, interrupt, submitLine, enterLines, endInput, isRunning};
}
