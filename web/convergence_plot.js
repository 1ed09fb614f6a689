// The picture of a run's sums under the page's console, drawn as the
// samples come (worker.js sends them): on log-log axes the deviation
// |s - s_k| of the sum of k terms, the magnitude of the next term, the lines
// E and E/10, markers where s1, s2 and s3 end, and the floor where the
// 80-bit sum stops changing; a progress line, the samples as a table, and
// the picture saved as SVG or PNG. The page's own SVG, built as text: no
// library, nothing fetched.
'use strict';

function createConvergencePlot(section) {
  const SVG_NS = 'http://www.w3.org/2000/svg';
  // Colours from a palette told apart with colour blindness; each line has
  // its own dashes as well, so a grey print or projector keeps them apart.
  const STYLE = {
    deviation: {stroke: '#0072B2', width: 2.5, dash: ''},
    term: {stroke: '#D55E00', width: 1.8, dash: '7 4'},
    e: {stroke: '#009E73', width: 1.5, dash: '2 3'},
    reduced: {stroke: '#009E73', width: 1.5, dash: '9 3 2 3'},
    floor: {stroke: '#888888', width: 7, dash: ''},
  };
  const MARKERS = {1: 'circle', 2: 'square', 3: 'triangle'};
  const PHASES = ['сумма для N', 'продолжение для E', 'продолжение для E/10', 'сумма для N не меняется'];

  const element = (tag, props = {}, text = '') => {
    const e = document.createElement(tag);
    Object.assign(e, props);
    if (text) e.textContent = text;
    return e;
  };
  section.append(element('h2', {id: 'convergence-title'}, 'Как сумма приближается к ln(1+x)'));
  const progress = element('p', {className: 'progress', id: 'convergence-progress'});
  progress.setAttribute('role', 'status');
  const figure = element('div', {className: 'figure', id: 'convergence-figure'});
  const actions = element('div', {className: 'actions'});
  const saveSvg = element('button', {type: 'button', id: 'convergence-svg'}, 'Сохранить SVG');
  const savePng = element('button', {type: 'button', id: 'convergence-png'}, 'Сохранить PNG');
  actions.append(saveSvg, savePng);
  const details = element('details', {id: 'convergence-details'});
  details.append(element('summary', {}, 'Точки графика таблицей: k, s_k, |s − s_k|'));
  const tableBox = element('div', {className: 'table'});
  const table = element('table', {id: 'convergence-table'});
  const head = table.createTHead().insertRow();
  for (const title of ['k', 's_k', '|s − s_k|']) head.append(element('th', {scope: 'col'}, title));
  const body = table.createTBody();
  tableBox.append(table);
  details.append(tableBox);
  section.append(progress, figure, actions, details);

  let state = null;
  let timer = null;
  let frame = 0;

  const number = (v) => v.toLocaleString('ru-RU');
  const seconds = (ms) => (ms / 1000).toLocaleString('ru-RU', {minimumFractionDigits: 1, maximumFractionDigits: 1});
  // An SVG element with its attributes (numbers to a tenth) and text: built
  // as nodes, not parsed from markup, so that a host's Trusted Types allow it.
  const svg = (tag, attributes = {}, text = '') => {
    const e = document.createElementNS(SVG_NS, tag);
    for (const [name, value] of Object.entries(attributes)) {
      if (value !== '' && value !== undefined) {
        e.setAttribute(name, typeof value === 'number' ? String(Math.round(value * 10) / 10) : value);
      }
    }
    if (text) e.textContent = text;
    return e;
  };
  const SUPERSCRIPT = {'-': '⁻', 0: '⁰', 1: '¹', 2: '²', 3: '³', 4: '⁴', 5: '⁵', 6: '⁶', 7: '⁷', 8: '⁸', 9: '⁹'};
  const power = (d) => d === 0 ? '1' : d === 1 ? '10' : '10' + Array.from(String(d), (c) => SUPERSCRIPT[c]).join('');
  // The decades of k in words: 1, 10, 100, 1 тыс., ..., 1 млрд.
  const decade = (d) => {
    const names = [[9, 'млрд'], [6, 'млн'], [3, 'тыс.']];
    for (const [at, name] of names) if (d >= at) return `${10 ** (d - at)} ${name}`;
    return String(10 ** d);
  };

  function reset() {
    state = {run: null, samples: [], counts: {}, phase: 0, status: 'running', started: performance.now(), ended: 0};
    body.textContent = '';
    saveSvg.disabled = savePng.disabled = true;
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
    if (message.run) state.run = message.run;
    const rows = document.createDocumentFragment();
    for (const s of message.samples) {
      state.samples.push(Object.assign({value: Number(s.deviation)}, s));
      const row = document.createElement('tr');
      for (const cell of [number(s.count), s.sum, s.deviation]) row.append(element('td', {}, cell));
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
    if (state.status === 'running') state.status = /прервана/.test(status) ? 'stopped' : 'ended';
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
      text = `Готово: ${number(largestCount())} слагаемых, ${time} с.`;
    } else if (state.status === 'stopped') {
      text = `Остановлено на k = ${number(k)}, через ${time} с.`;
    } else if (state.status === 'ended') {
      text = k > 0 ? `Программа завершилась на k = ${number(k)}, через ${time} с.` : '';
    } else if (!state.run) {
      text = 'График появится, когда программа начнёт считать суммы.';
    } else if (state.phase === 0) {
      text = `Идёт сумма для N: ${number(k)} из ${number(state.run.n)} слагаемых, ${time} с.`;
    } else {
      text = `Идёт ${PHASES[state.phase]}: k = ${number(k)}, ${time} с.`;
    }
    progress.textContent = text;
  }

  function largestCount() {
    const counts = Object.values(state.counts);
    const last = state.samples.length ? state.samples[state.samples.length - 1].count : 1;
    return Math.max(last, state.run ? state.run.n : 1, ...counts);
  }

  // The picture as an SVG element, `width` pixels wide; `own` colours for a
  // file of its own (the page's text colour otherwise).
  function picture(width, own) {
    const ink = own ? '#1b1b1b' : 'currentColor';
    const paper = own ? '#ffffff' : 'none';
    const font = width < 480 ? 11 : 13;
    const samples = state.samples;
    const run = state.run;

    const left = font * 3.6;
    const right = font * 2.8;
    const top = font * 1.9;
    const plotWidth = width - left - right;
    const plotHeight = Math.round(Math.min(380, Math.max(190, plotWidth * 0.55)));

    // k from 1 to the largest count the report prints.
    const xMax = Math.max(1, Math.log10(largestCount()));
    const x = (k) => left + plotWidth * Math.log10(Math.max(1, k)) / xMax;

    // The deviations and terms that are not zero, and E, E/10.
    const values = [];
    let zero = false;
    for (const s of samples) {
      if (s.value > 0) values.push(s.value); else zero = true;
      if (s.nextTerm > 0) values.push(s.nextTerm); else if (s.nextTerm === 0) zero = true;
    }
    if (run) values.push(run.e, run.reducedE);
    let yLow = values.length ? Math.floor(Math.log10(Math.min(...values))) : -3;
    let yHigh = values.length ? Math.ceil(Math.log10(Math.max(...values))) : 0;
    if (yHigh - yLow < 2) yLow = yHigh - 2;
    // Exactly zero stands on a floor a decade below the lowest value.
    const yFloor = zero ? yLow - 1 : yLow;
    const y = (v) => top + plotHeight * (yHigh - (v > 0 ? Math.max(yFloor, Math.log10(v)) : yFloor)) / (yHigh - yFloor);
    const bottom = top + plotHeight;

    const out = [];
    const stroke = (style) => ({'stroke': style.stroke, 'stroke-width': String(style.width),
                                'stroke-dasharray': style.dash});
    const line = (x1, y1, x2, y2, style, extra = {}) =>
      out.push(svg('line', Object.assign({x1, y1, x2, y2}, stroke(style), extra)));
    const label = (tx, ty, text, anchor = 'middle', extra = {}) =>
      out.push(svg('text', Object.assign({'x': tx, 'y': ty, 'text-anchor': anchor}, extra), text));
    const grid = {stroke: ink, width: 0.5, dash: '1 3'};
    const axis = {stroke: ink, width: 1, dash: ''};

    // Decades of k: every one ticked, labels as far apart as they fit.
    const labelEvery = Math.max(1, Math.ceil(xMax / Math.max(1, plotWidth / (font * 5.2))));
    for (let d = 0; d <= Math.floor(xMax + 1e-9); ++d) {
      const at = x(10 ** d);
      line(at, top, at, bottom, grid, {opacity: '0.5'});
      line(at, bottom, at, bottom + 4, axis);
      if (d % labelEvery === 0) label(at, bottom + font * 1.3, decade(d));
    }
    // Decades of the values.
    const yEvery = Math.max(1, Math.ceil((yHigh - yLow) / Math.max(2, plotHeight / (font * 2.6))));
    for (let d = yHigh; d >= yLow; --d) {
      if ((yHigh - d) % yEvery !== 0) continue;
      const at = y(10 ** d);
      line(left, at, left + plotWidth, at, grid, {opacity: '0.5'});
      label(left - 5, at + font * 0.35, power(d), 'end');
    }
    if (zero) label(left - 5, bottom + font * 0.35, '0', 'end');
    line(left, top, left, bottom, axis);
    line(left, bottom, left + plotWidth, bottom, axis);
    label(left + plotWidth / 2, bottom + font * 2.7, 'число слагаемых k');
    label(left - font * 3.2, top - font * 0.7, '|s − s_k| и модуль члена', 'start');

    // E and E/10.
    if (run) {
      for (const [v, style, name] of [[run.e, STYLE.e, 'E'], [run.reducedE, STYLE.reduced, 'E/10']]) {
        line(left, y(v), left + plotWidth, y(v), style, {'data-line': name});
        label(left + plotWidth + 3, y(v) + font * 0.35, name, 'start', {fill: style.stroke});
      }
    }

    // The floor where the 80-bit sum stops changing.
    const settled = samples.find((s) => s.settled);
    if (settled) {
      line(x(settled.count), y(settled.value), x(largestCount()), y(settled.value), STYLE.floor,
           {'opacity': '0.35', 'id': 'convergence-floor', 'data-count': String(settled.count)});
      // Above the band, or below it where the band runs along the top.
      const floorY = y(settled.value);
      label(x(largestCount()) - font * 2, floorY < top + font * 2 ? floorY + font * 1.4 : floorY - font * 0.6,
            'предел 80-битной суммы', 'end', {'font-style': 'italic'});
    }

    // The deviation and the next term, one path each, zero on the floor.
    const path = (points, style, id) => {
      if (points.length === 0) return;
      const d = points.map(([px, py], i) => `${i ? 'L' : 'M'}${px.toFixed(1)} ${py.toFixed(1)}`).join(' ');
      out.push(svg('path', Object.assign({'id': id, 'd': d, 'fill': 'none', 'stroke-linejoin': 'round'},
                                         stroke(style))));
    };
    path(samples.filter((s) => s.nextTerm >= 0).map((s) => [x(s.count + 1), y(s.nextTerm)]), STYLE.term,
         'convergence-term');
    path(samples.map((s) => [x(s.count), y(s.value)]), STYLE.deviation, 'convergence-deviation');

    // Where s1, s2 and s3 end, at the counts of the report.
    for (const [sum, count] of Object.entries(state.counts)) {
      const at = [...samples].reverse().find((s) => s.count <= count);
      const px = x(count);
      const py = at ? y(at.value) : bottom;
      const shape = MARKERS[sum];
      const mark = {'data-sum': sum, 'data-count': String(count), 'class': 'marker',
                    'fill': own ? paper : 'Canvas', 'stroke': ink, 'stroke-width': '1.6'};
      if (shape === 'circle') out.push(svg('circle', Object.assign({cx: px, cy: py, r: 5}, mark)));
      if (shape === 'square') out.push(svg('rect', Object.assign({x: px - 4.5, y: py - 4.5, width: 9, height: 9}, mark)));
      if (shape === 'triangle') {
        out.push(svg('path', Object.assign({d: `M${px.toFixed(1)} ${(py - 6).toFixed(1)} l5.5 9.5 h-11 z`}, mark)));
      }
      // s1 above its mark, s2 to the left, s3 to the right: they often meet.
      const places = [[0, -font * 0.8, 'middle'], [-8, -font * 0.5, 'end'], [8, font * 0.9, 'start']];
      const [dx, dy, anchor] = places[sum - 1];
      label(px + dx, py + dy, `s${sum}`, anchor, {'font-weight': 'bold'});
    }

    // The legend, in rows as wide as the picture.
    const legend = [
      [STYLE.deviation, 'отклонение |s − s_k|'],
      [STYLE.term, 'модуль следующего члена'],
      [STYLE.e, 'E'],
      [STYLE.reduced, 'E/10'],
      [null, '○ □ △ — где кончаются s1, s2, s3'],
    ];
    if (settled) legend.push([STYLE.floor, 'предел 80-битной суммы']);
    let lx = left - font * 3;
    let ly = bottom + font * 4.4;
    for (const [style, text] of legend) {
      const itemWidth = (style ? 30 : 0) + text.length * font * 0.62 + font * 1.2;
      if (lx + itemWidth > width - 4 && lx > left - font * 3) {
        lx = left - font * 3;
        ly += font * 1.45;
      }
      if (style) {
        const legendStyle = style === STYLE.floor ? Object.assign({}, style, {width: 5}) : style;
        line(lx, ly - font * 0.35, lx + 26, ly - font * 0.35, legendStyle,
             style === STYLE.floor ? {opacity: '0.35'} : {});
        label(lx + 30, ly, text, 'start');
      } else {
        label(lx, ly, text, 'start');
      }
      lx += itemWidth;
    }

    // What the floor and the zeros mean, in lines as wide as the picture.
    let captionY = ly + font * 1.7;
    const sentences = explanations();
    for (const sentence of sentences) {
      for (const text of wrap(sentence, Math.floor((width - 8) / (font * 0.62)))) {
        label(4, captionY, text, 'start', {'font-style': 'italic'});
        captionY += font * 1.3;
      }
    }
    const height = Math.ceil(captionY);
    const title = run ? `Ряд для ln(1+x), x = ${run.x}, N = ${run.n}, E = ${run.e}` : 'Ряд для ln(1+x)';
    const root = svg('svg', {
      'width': String(width), 'height': String(height), 'viewBox': `0 0 ${width} ${height}`, 'role': 'img',
      'aria-labelledby': 'convergence-svg-title', 'aria-describedby': 'convergence-svg-desc',
      'font-family': 'system-ui, sans-serif', 'font-size': String(font), 'fill': ink, 'color': ink,
      'data-left': String(left), 'data-width': String(plotWidth), 'data-bottom': String(bottom),
      'data-log-max': String(xMax),
    });
    root.append(svg('title', {id: 'convergence-svg-title'}, title),
                svg('desc', {id: 'convergence-svg-desc'}, sentences.join(' ')));
    if (own) root.append(svg('rect', {width: '100%', height: '100%', fill: paper}));
    root.append(...out);
    return root;
  }

  function explanations() {
    const list = [];
    const settled = state.samples.find((s) => s.settled);
    if (settled) {
      list.push(`С k = ${number(settled.count)} сумма больше не меняется: каждый следующий член меньше половины ` +
                `единицы последнего разряда суммы, так что у 80-битной суммы свой предел, |s − s_k| = ` +
                `${settled.deviation}, и дальше до N линия идёт ровно.`);
    }
    if (state.samples.some((s) => !(s.value > 0))) {
      list.push('Отклонение, равное нулю (сумма совпала с s), отмечено на нижнем краю графика, у подписи 0.');
    }
    if (state.counts[2] === 0 || state.counts[3] === 0) {
      list.push('Сумма без слагаемых (0 слагаемых) отмечена у левого края: шкала k начинается с 1.');
    }
    return list;
  }

  function wrap(text, columns) {
    const lines = [];
    let current = '';
    for (const word of text.split(' ')) {
      if (current && current.length + 1 + word.length > columns) {
        lines.push(current);
        current = word;
      } else {
        current = current ? current + ' ' + word : word;
      }
    }
    if (current) lines.push(current);
    return lines;
  }

  function render() {
    showProgress();
    if (!state.run && state.samples.length === 0) {
      figure.textContent = '';
      return;
    }
    figure.replaceChildren(picture(Math.max(280, Math.floor(figure.clientWidth || 600)), false));
    saveSvg.disabled = savePng.disabled = state.samples.length === 0;
  }

  function download(blob, name) {
    const url = URL.createObjectURL(blob);
    const a = element('a', {href: url, download: name});
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  // The picture for a slide: 960 pixels wide, dark on white.
  const EXPORT_WIDTH = 960;
  function exportSvg() { return new XMLSerializer().serializeToString(picture(EXPORT_WIDTH, true)); }

  saveSvg.addEventListener('click', () => {
    download(new Blob([exportSvg()], {type: 'image/svg+xml'}), 'lnseries.svg');
  });
  // Drawn from the SVG at twice its size for a sharp slide.
  savePng.addEventListener('click', () => {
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
      canvas.toBlob((blob) => download(blob, 'lnseries.png'), 'image/png');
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
