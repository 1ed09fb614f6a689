// The environment of Node.js for a test built with emscripten: its
// getenv reads emscripten's own small environment, filled here from the
// process's, as a native test sees it (LNSERIES_LONG_DIFFERENTIAL, say).
Module.preRun = (Module.preRun || []).concat([() => Object.assign(ENV, process.env)]);
