// The console's screen. Each line is an element of its own, and the screen
// is scrolled to its end once a frame, not once a piece of output, so that a
// new line is laid out by itself. Lines are kept in blocks of
// LINES_PER_BLOCK, a full block sealed (its lines made one text), and
// blocks in chapters of BLOCKS_PER_CHAPTER, a full chapter skipped by the
// browser while it is out of view: the page holds a few nodes per block,
// and what each frame visits grows by one chapter in 2,000 lines. The text
// of the screen (textContent) is all that was shown, line ends included.
// A sealed block is out of the log's live region (aria-live off), so that a
// screen reader, which has read its lines as they came, does not read their
// text again as a new node.
function createScreen(screen) {
  const LINES_PER_BLOCK = 100;
  const BLOCKS_PER_CHAPTER = 20;
  let openLine = null; // the text node of the line not yet ended
  let scrollPending = false;

  function clear() {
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
      if (block) {
        block.setAttribute('aria-live', 'off');
        block.textContent = block.textContent;
      }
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

  // Appends text to the screen: of a kind ('stderr', 'status') apart, as the
  // program's standard output otherwise. A terminal shows CR LF as one line end.
  function show(text, kind) {
    text = text.replace(/\r/g, '');
    if (kind) showApart(text, kind);
    else showLines(text);
    keepEndInView();
  }

  // The program's output: bytes in its code page.
  const decoders = new Map();
  function showOutput(bytes, codePage, stream) {
    if (!decoders.has(codePage)) {
      let decoder;
      try {
        decoder = new TextDecoder('windows-' + codePage);
      } catch (e) {
        decoder = new TextDecoder('windows-1252');
      }
      decoders.set(codePage, decoder);
    }
    show(decoders.get(codePage).decode(bytes), stream === 2 ? 'stderr' : null);
  }

  return {clear, show, showOutput};
}
