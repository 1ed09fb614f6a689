// The input line's keys and the console's buttons.
function bindKeys(session, form, line, buttons, screen) {
  // Enter is taken here, not by submitting the form, so that the page works
  // where forms may not be submitted (a sandbox without allow-forms).
  form.addEventListener('submit', (event) => event.preventDefault());
  buttons.send.addEventListener('click', (event) => {
    event.preventDefault();
    session.submitLine();
  });

  // A text of several lines, pasted or dropped, is entered line by line as
  // typed lines would be (the input line would join them); its last,
  // unfinished line stays in the input line.
  const severalLines = (event, data) => {
    const text = data ? data.getData('text/plain') : '';
    if (!/[\r\n]/.test(text)) return;
    event.preventDefault();
    line.focus();
    const before = line.value.slice(0, line.selectionStart);
    const after = line.value.slice(line.selectionEnd);
    const lines = (before + text).split(/\r\n|\r|\n/);
    const last = lines.pop();
    line.value = last + after;
    line.setSelectionRange(last.length, last.length);
    session.enterLines(lines);
  };
  line.addEventListener('paste', (event) => severalLines(event, event.clipboardData));
  line.addEventListener('drop', (event) => severalLines(event, event.dataTransfer));

  // Keys by their place on the keyboard, whatever the layout.
  line.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && !event.isComposing && !event.ctrlKey && !event.altKey && !event.metaKey) {
      event.preventDefault();
      session.submitLine();
      return;
    }
    if (!event.ctrlKey || event.altKey || event.metaKey || event.shiftKey) return;
    if (event.code === 'KeyD' || event.code === 'KeyZ') {
      event.preventDefault();
      session.endInput(event.code === 'KeyD' ? '^D' : '^Z');
    } else if (event.code === 'KeyC' && line.selectionStart === line.selectionEnd &&
               String(window.getSelection()) === '') {
      event.preventDefault();
      session.interrupt();
    }
  });

  buttons.end.addEventListener('click', () => { session.endInput('^Z'); line.focus(); });
  buttons.stop.addEventListener('click', () => { session.interrupt(); line.focus(); });
  buttons.restart.addEventListener('click', () => { session.newRun(); line.focus(); });
  // The input line keeps the focus, unless text on the screen is being selected.
  screen.addEventListener('click', () => {
    if (String(window.getSelection()) === '') line.focus();
  });
}
