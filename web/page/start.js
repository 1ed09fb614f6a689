// The page's start: the module chosen and compiled, the console and the
// picture of the sums under it (convergence_plot.js), the keys, the test
// hook, and the first run. What says that the script did not run goes, and
// the console comes in view.
document.getElementById('not-started').remove();
for (const id of ['console', 'keys']) document.getElementById(id).hidden = false;
const choice = chooseModule();
document.getElementById('module-note').textContent = choice.note;
const runner = createRunner(choice);
const line = document.getElementById('line');
const screenElement = document.getElementById('screen');
const buttons = {
  send: document.getElementById('send'),
  end: document.getElementById('end'),
  stop: document.getElementById('stop'),
  restart: document.getElementById('restart'),
};
const session = createSession(runner, createScreen(screenElement),
  createConvergencePlot(document.getElementById('convergence')), line, buttons);
bindKeys(session, document.getElementById('entry'), line, buttons, screenElement);
installTestHook(runner, choice.name);

// A loop runs on the code it was entered with, and the engine optimises a
// function only once it has run for a while: a short run in the background
// at the start lets the sums of later runs start on optimised code. Its
// output is not shown.
runner.runWhole(new TextEncoder().encode('0.9999999999\n300000\n0.0001\n\n')).catch(() => {});

session.newRun();
line.focus();
