// The worker side of one run of the program: the page's end of the platform
// layer in src/console/system_web.cpp. One worker runs the program once, as
// one process would. Messages from the page:
//   {type: 'start', module, console, moduleName, input?}  settings of the
//       run, with the compiled WebAssembly module; a test run brings all of
//       its standard input (bytes), with end of input after it
//   {type: 'input', text}                         typed text: a line with its line end,
//                                                 or the text before Ctrl+D
//   {type: 'end'}                                 end of input (Ctrl+D, Ctrl+Z)
// and to the page:
//   {type: 'output', stream, bytes, codePage}     stream 1 standard output, 2 error
//   {type: 'reading'}                             a read waits for input
//   {type: 'exit', status}
//   {type: 'drawn', run?, samples, counts}        what the picture of the sums
//       gets, unless the settings say `samples: false`: the run's x, N, E and
//       E/10, its samples {count, sum, deviation, nextTerm, phase, settled}
//       and the counts {sum, count} of its report's lines, gathered for a
//       few hundredths of a second at most

var lnseriesRun = {
  settings: null,
  initialized: false,
  started: false,
  exited: false,
  pending: [],     // typed text (strings) and bytes not yet read
  ended: false,    // end of input once `pending` is read
  wake: null,      // the waiting read's continuation
  instantiate: null, // instantiates the page's module, once emscripten asks for it
};

// The 256 characters of a single-byte code page, from the browser's decoder.
var lnseriesCodePages = new Map();
function lnseriesCodePage(codePage) {
  if (!lnseriesCodePages.has(codePage)) {
    const all = new Uint8Array(256).map((_, i) => i);
    const chars = Array.from(new TextDecoder('windows-' + codePage).decode(all));
    lnseriesCodePages.set(codePage, new Map(chars.map((c, i) => [c, i])));
  }
  return lnseriesCodePages.get(codePage);
}

// Text in a code page, "?" for a character it cannot represent.
function lnseriesEncode(text, codePage) {
  const table = lnseriesCodePage(codePage || 1251);
  return Uint8Array.from(Array.from(text), (c) => table.has(c) ? table.get(c) : 0x3F);
}

// Every run instantiates the module that the page has compiled once, so that
// runs share its machine code, which the engine optimises as loops grow hot
// (a loop already running keeps the code it started with).
Module.instantiateWasm = (imports, receiveInstance) => {
  lnseriesRun.instantiate = (module) => {
    WebAssembly.instantiate(module, imports).then((instance) => receiveInstance(instance, module));
  };
  return {};
};

function lnseriesBegin() {
  const run = lnseriesRun;
  if (run.initialized && run.settings && !run.started) {
    run.started = true;
    Module.callMain([]);
  }
}

Module.onRuntimeInitialized = () => {
  lnseriesRun.initialized = true;
  lnseriesBegin();
};

self.onmessage = (event) => {
  const message = event.data;
  const run = lnseriesRun;
  if (message.type === 'start') {
    run.settings = message;
    run.instantiate(message.module);
    if (message.input) {
      run.pending.push(new Uint8Array(message.input));
      run.ended = true;
    }
    lnseriesBegin();
  } else if (message.type === 'input') {
    run.pending.push(message.text);
  } else if (message.type === 'end') {
    run.ended = true;
  }
  if (run.wake && (run.pending.length > 0 || run.ended)) {
    const wake = run.wake;
    run.wake = null;
    wake();
  }
};

// Resumes the program's suspended stack: the end of the process comes out
// of it as a throw, caught here.
function lnseriesResume(resume) {
  try {
    resume();
  } catch (error) {
    if (!lnseriesRun.exited) throw error;
  }
}

// Gives done() up to `size` bytes of standard input, or none at its end, at
// once or when they come. Typed text is encoded when it is read: in the
// console input code page of that moment.
Module.lnseriesRead = (size, codePage, done) => {
  const run = lnseriesRun;
  const take = () => {
    if (run.pending.length === 0) return new Uint8Array(0);
    let first = run.pending[0];
    if (typeof first === 'string') first = run.pending[0] = lnseriesEncode(first, codePage);
    if (first.length <= size) run.pending.shift();
    else run.pending[0] = first.subarray(size);
    return first.subarray(0, size);
  };
  if (run.pending.length > 0 || run.ended) {
    done(take());
  } else {
    run.wake = () => lnseriesResume(() => done(take()));
    self.postMessage({type: 'reading'});
  }
};

// What the picture gets: sent on when some time has passed, before output
// and at the end.
var lnseriesDrawn = {run: null, samples: [], counts: [], sent: 0};
const LNSERIES_DRAWN_EVERY_MS = 40;

function lnseriesSendDrawn() {
  const drawn = lnseriesDrawn;
  if (drawn.run || drawn.samples.length > 0 || drawn.counts.length > 0) {
    self.postMessage({type: 'drawn', run: drawn.run, samples: drawn.samples, counts: drawn.counts});
    drawn.run = null;
    drawn.samples = [];
    drawn.counts = [];
  }
  drawn.sent = performance.now();
}

Module.lnseriesDrawsSums = () => lnseriesRun.settings.samples !== false;
// x, N and E taken: sent at once, so that the page times the sums from here.
Module.lnseriesDrawRun = (run) => {
  lnseriesDrawn.run = run;
  lnseriesSendDrawn();
};
Module.lnseriesDrawSample = (sample) => {
  lnseriesDrawn.samples.push(sample);
  if (performance.now() - lnseriesDrawn.sent >= LNSERIES_DRAWN_EVERY_MS) lnseriesSendDrawn();
};
Module.lnseriesDrawCount = (count) => {
  lnseriesDrawn.counts.push(count);
  lnseriesSendDrawn();
};

// The event loop, where the page's terminate() ends the worker, runs every
// LNSERIES_END_OFFER_EVERY_MS at least while the sums are drawn: a message
// to itself, which the stop's task comes before.
const LNSERIES_END_OFFER_EVERY_MS = 20;
var lnseriesEndOffered = performance.now();
Module.lnseriesEndOfferDue = () => performance.now() - lnseriesEndOffered >= LNSERIES_END_OFFER_EVERY_MS;
Module.lnseriesOfferEnd = (done) => {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    channel.port1.close();
    lnseriesEndOffered = performance.now();
    lnseriesResume(done);
  };
  channel.port2.postMessage(null);
};

Module.lnseriesWrite = (stream, bytes, codePage) => {
  lnseriesSendDrawn();
  self.postMessage({type: 'output', stream, bytes, codePage}, [bytes.buffer]);
};

Module.lnseriesOutputIsConsole = () => lnseriesRun.settings.console;

// The report names the page's file, in the ANSI code page of the program's
// home system.
Module.lnseriesModuleName = () => lnseriesEncode(lnseriesRun.settings.moduleName, 1251);

Module.lnseriesExit = (status) => {
  lnseriesSendDrawn();
  lnseriesRun.exited = true;
  self.postMessage({type: 'exit', status});
};
