// The picture of a run's sums beside the page's console, drawn as the
// samples come (worker.js sends them; convergence_picture.js draws them):
// the run's title, a progress line, the picture, the samples as a table,
// and the picture saved as SVG or PNG, the samples as CSV. The page's own
// SVG, built as nodes: no library, nothing fetched.
'use strict';

function createConvergencePlot(section) {
  const SVG_NS = 'http://www.w3.org/2000/svg';
  const PHASES = ['сумма для N', 'продолжение для E', 'продолжение для E/10', 'сумма для N не меняется'];

  const element = (tag, props = {}, text = '') => {
    const e = document.createElement(tag);
    Object.assign(e, props);
    if (text) e.textContent = text;
    return e;
  };
  section.append(element('h2', {id: 'convergence-title'}, 'Как сумма приближается к ln(1+x)'));
  const runTitle = element('p', {className: 'run-title', id: 'convergence-run'});
  // The page's title names the run too (a tab, a printed page's header).
  const pageTitle = document.title;
  // The progress line changes as the samples come; a screen reader hears
  // it from `announced`, at most every ANNOUNCE_EVERY_MS and at the run's end.
  const progress = element('p', {className: 'progress', id: 'convergence-progress'});
  const announced = element('p', {className: 'visually-hidden', id: 'convergence-announced'});
  announced.setAttribute('role', 'status');
  const ANNOUNCE_EVERY_MS = 5000;
  let lastAnnounced = 0;
  const figure = element('div', {className: 'figure', id: 'convergence-figure'});
  const actions = element('div', {className: 'actions'});
  const saveSvg = element('button', {type: 'button', id: 'convergence-svg'}, 'Сохранить SVG');
  const savePng = element('button', {type: 'button', id: 'convergence-png'}, 'Сохранить PNG');
  const saveCsv = element('button', {type: 'button', id: 'convergence-csv'}, 'Сохранить точки (CSV)');
  actions.append(saveSvg, savePng, saveCsv);
  // What keeps a file from being saved, where the page can tell.
  const exportNote = element('p', {className: 'note', id: 'convergence-export-note'});
  exportNote.setAttribute('role', 'status');
  const details = element('details', {id: 'convergence-details'});
  details.append(element('summary', {}, 'Точки графика таблицей: k, s_k, |s − s_k|'));
  const tableBox = element('div', {className: 'table'});
  const table = element('table', {id: 'convergence-table'});
  const head = table.createTHead().insertRow();
  for (const title of ['k', 's_k', '|s − s_k|']) head.append(element('th', {scope: 'col'}, title));
  const body = table.createTBody();
  tableBox.append(table);
  details.append(tableBox);
  section.append(runTitle, progress, announced, figure, actions, exportNote, details);

  let state = null;
  let timer = null;
  let frame = 0;

  const number = (v) => v.toLocaleString('ru-RU');
  const seconds = (ms) => (ms / 1000).toLocaleString('ru-RU', {minimumFractionDigits: 1, maximumFractionDigits: 1});
  // `started` when the run has taken its parameters (its first message
  // with `run`): the time is that of the sums, not of the typing.
  function reset() {
    state = {run: null, samples: [], counts: {}, phase: 0, status: 'running', started: 0, ended: 0};
    announced.textContent = '';
    lastAnnounced = performance.now();
    body.textContent = '';
    runTitle.textContent = '';
    document.title = pageTitle;
    saveSvg.disabled = savePng.disabled = saveCsv.disabled = true;
  }

  function start() {
    reset();
    clearInterval(timer);
    timer = setInterval(showProgress, 200);
    render();
  }

  // A message of the run (worker.js): {run, samples, counts}.
  function draw(message) {
    if (!state || state.status !== 'running') return;
    if (message.run && !state.run) state.started = performance.now();
    if (message.run) state.run = message.run;
    const rows = document.createDocumentFragment();
    for (const s of message.samples) {
      state.samples.push(s);
      const row = document.createElement('tr');
      // A count's groups and the deviation's exponent may go to lines of
      // their own on a narrow screen.
      for (const cell of [number(s.count).replace(/\s/g, ' '), s.sum]) row.append(element('td', {}, cell));
      const deviation = element('td');
      const e = s.deviation.indexOf('E');
      deviation.append(s.deviation.slice(0, e < 0 ? undefined : e), element('wbr'), e < 0 ? '' : s.deviation.slice(e));
      row.append(deviation);
      rows.append(row);
      state.phase = s.phase;
    }
    body.append(rows);
    for (const c of message.counts) state.counts[c.sum] = c.count;
    if (state.counts[3] !== undefined) {
      // The last of the run: drawn at once, with the progress line.
      state.status = 'done';
      stopTimer();
      render();
    } else {
      // The progress line at once, as the table; the picture at the next frame.
      showProgress();
      if (!frame) frame = requestAnimationFrame(() => { frame = 0; render(); });
    }
  }

  // The run ended: its status line, as the console shows it.
  function finish(status) {
    if (!state) return;
    if (state.status === 'running') {
      state.status = /прервана/.test(status) ? 'stopped' : /код завершения 0\./.test(status) ? 'ended' : 'failed';
    }
    stopTimer();
    render();
  }

  function stopTimer() {
    clearInterval(timer);
    timer = null;
    if (!state.ended) state.ended = performance.now();
    showProgress();
  }

  function showProgress() {
    if (!state) return;
    const time = seconds((state.ended || performance.now()) - state.started);
    const last = state.samples[state.samples.length - 1];
    const k = last ? last.count : 0;
    let text;
    if (state.status === 'done') {
      text = `Готово: ${number(convergenceLargestCount(view()))} слагаемых, ${time} с.`;
    } else if (state.status === 'stopped') {
      text = state.run ? `Остановлено на k = ${number(k)}, через ${time} с.` : 'Остановлено до начала вычислений.';
    } else if (state.status === 'ended' || state.status === 'failed') {
      const how = state.status === 'ended' ? 'завершилась' : 'остановлена ошибкой';
      text = state.run && k > 0 ? `Программа ${how} на k = ${number(k)}, через ${time} с.` : '';
    } else if (!state.run) {
      text = 'График появится, когда программа начнёт считать суммы.';
    } else if (state.phase === 0) {
      text = `Идёт сумма для N: ${number(k)} из ${number(state.run.n)} слагаемых, ${time} с.`;
    } else {
      text = `Идёт ${PHASES[state.phase]}: k = ${number(k)}, ${time} с.`;
    }
    progress.textContent = text;
    const now = performance.now();
    if (state.status !== 'running' || state.run && now - lastAnnounced >= ANNOUNCE_EVERY_MS) {
      if (announced.textContent !== text) announced.textContent = text;
      lastAnnounced = now;
    }
  }

  // The run as the picture draws it (convergence_picture.js).
  function view() {
    return {run: state.run, samples: state.samples, counts: state.counts, end: state.status};
  }

  // The picture's data as SVG nodes, numbers to a tenth of a pixel: built as
  // nodes, not parsed from markup, so that a host's Trusted Types allow it.
  function svgNode(tree) {
    const e = document.createElementNS(SVG_NS, tree.tag);
    for (const [name, value] of Object.entries(tree.attributes)) {
      if (value !== '' && value !== undefined) {
        e.setAttribute(name, typeof value === 'number' ? String(Math.round(value * 10) / 10) : value);
      }
    }
    if (tree.text) e.textContent = tree.text;
    for (const child of tree.children) e.append(svgNode(child));
    return e;
  }

  function picture(width, own) { return svgNode(convergencePicture(view(), width, own)); }

  function render() {
    showProgress();
    if (!state.run && state.samples.length === 0) {
      figure.textContent = '';
      return;
    }
    runTitle.textContent = convergenceRunTitle(view());
    document.title = runTitle.textContent ? `lnseries: ${runTitle.textContent}` : pageTitle;
    figure.replaceChildren(picture(Math.max(280, Math.floor(figure.clientWidth || 600)), false));
    saveSvg.disabled = savePng.disabled = saveCsv.disabled = state.samples.length === 0;
  }

  // A page served in a sandbox without allow-same-origin has an opaque
  // origin (a file opened from disk has one anyway): there, a sandbox
  // without allow-downloads keeps the file, and says nothing to the page.
  const sandboxed = () => location.protocol !== 'file:' && self.origin === 'null';

  function download(blob, name) {
    const url = URL.createObjectURL(blob);
    const a = element('a', {href: url, download: name});
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
    exportNote.textContent = sandboxed()
      ? `Если файл ${name} не сохранился: страница открыта в песочнице (sandbox), и браузер не сохраняет ` +
        'из неё файлы, если песочница не разрешает загрузки (allow-downloads).'
      : '';
  }

  // The picture for a slide: 960 pixels wide, dark on white.
  const EXPORT_WIDTH = 960;
  function exportSvg() { return new XMLSerializer().serializeToString(picture(EXPORT_WIDTH, true)); }

  saveSvg.addEventListener('click', () => {
    download(new Blob([exportSvg()], {type: 'image/svg+xml'}), convergenceFileName(view(), 'svg'));
  });
  saveCsv.addEventListener('click', () => {
    download(new Blob([convergenceCsv(view())], {type: 'text/csv'}), convergenceFileName(view(), 'csv'));
  });
  // Drawn from the SVG at twice its size for a sharp slide.
  savePng.addEventListener('click', () => {
    const name = convergenceFileName(view(), 'png');
    const url = URL.createObjectURL(new Blob([exportSvg()], {type: 'image/svg+xml'}));
    const image = new Image();
    image.onload = () => {
      const canvas = document.createElement('canvas');
      canvas.width = image.width * 2;
      canvas.height = image.height * 2;
      const context = canvas.getContext('2d');
      context.scale(2, 2);
      context.drawImage(image, 0, 0);
      URL.revokeObjectURL(url);
      canvas.toBlob((blob) => {
        if (blob) download(blob, name);
        else exportNote.textContent = `PNG не сохранён: браузер не отдал картинку ${name}.`;
      }, 'image/png');
    };
    image.onerror = () => {
      URL.revokeObjectURL(url);
      exportNote.textContent = 'PNG не сохранён: политика безопасности, под которой открыта страница ' +
        '(Content-Security-Policy, img-src), не разрешает картинки blob:, а PNG рисуется из такой. ' +
        'SVG и CSV сохраняются и без них.';
    };
    image.src = url;
  });

  if (typeof ResizeObserver === 'function') {
    let width = 0;
    new ResizeObserver(() => {
      if (state && figure.clientWidth !== width) {
        width = figure.clientWidth;
        render();
      }
    }).observe(figure);
  }

  return {start, draw, finish, exportSvg};
}
