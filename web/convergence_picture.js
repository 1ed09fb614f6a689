// The picture of a run's sums as plain data, with no document: an SVG
// element as {tag, attributes, text, children}, which convergence_plot.js
// turns into nodes and the geometry test (tests/web/picture_geometry_test.js)
// reads under Node.js. On log-log axes: the deviation |s - s_k| of the sum
// of k terms, the term's magnitude |t_k| = |x^k / k|, the lines E and E/10,
// markers where s1, s2 and s3 end, the floor where the 80-bit sum stops
// changing, a legend, and a description of the run in words.
//
// view: {run: {x, n, e, reducedE} or null, samples: [{count, sum, deviation,
// nextTerm, phase, settled}], counts: {1: count, 2: ..., 3: ...}, end}, end
// one of 'running', 'done', 'ended', 'stopped', 'failed'.
'use strict';

// Colours from a palette told apart with colour blindness; each line has
// its own dashes as well, so a grey print or projector keeps them apart.
const CONVERGENCE_STYLE = {
  deviation: {stroke: '#0072B2', width: 2.5, dash: ''},
  term: {stroke: '#D55E00', width: 1.8, dash: '7 4'},
  e: {stroke: '#009E73', width: 1.5, dash: '2 3'},
  reduced: {stroke: '#009E73', width: 1.5, dash: '9 3 2 3'},
  floor: {stroke: '#888888', width: 7, dash: ''},
};

// The words of a run's end, for titles and file names.
const CONVERGENCE_ENDS = {
  running: {title: 'идёт', file: 'running'},
  done: {title: 'завершён', file: ''},
  ended: {title: 'завершён', file: ''},
  stopped: {title: 'прерван', file: 'stopped'},
  failed: {title: 'остановлен ошибкой', file: 'failed'},
};

// "x = 0.5, N = 5, E = 0.001" and the run's end, or '' before the run has its parameters.
function convergenceRunTitle(view) {
  if (!view.run) return '';
  const {x, n, e} = view.run;
  const end = CONVERGENCE_ENDS[view.end] || CONVERGENCE_ENDS.running;
  return `x = ${x}, N = ${n}, E = ${e} — ${end.title}`;
}

// The name of an exported file: lnseries_x0.5_N5_E0.001.svg, with the
// run's end where it did not end by itself (_stopped, _failed).
function convergenceFileName(view, extension) {
  if (!view.run) return `lnseries.${extension}`;
  const {x, n, e} = view.run;
  const end = (CONVERGENCE_ENDS[view.end] || CONVERGENCE_ENDS.running).file;
  return `lnseries_x${x}_N${n}_E${e}${end ? '_' + end : ''}.${extension}`;
}

// The samples as CSV: the program's own texts, and the magnitude of the
// term after each sum (empty where the run did not form it).
function convergenceCsv(view) {
  const rows = ['k,s_k,|s - s_k|,|t_(k+1)|'];
  for (const s of view.samples) rows.push([s.count, s.sum, s.deviation, s.nextTerm >= 0 ? s.nextTerm : ''].join(','));
  return rows.join('\r\n') + '\r\n';
}

// The decimal logarithm of a deviation's text, -Infinity for zero, NaN for
// anything that is no number: only finite values and zeros are drawn.
function convergenceLevel(text) {
  const v = Number(text);
  return v > 0 && v < Infinity ? Math.log10(v) : v === 0 ? -Infinity : NaN;
}

// The width of a text in pixels at a font size, taken from above for the
// page's sans-serif faces, so that labels kept apart by it are apart.
function convergenceTextWidth(text, size, bold) {
  let em = 0;
  for (const c of text) {
    if (/[0-9]/.test(c)) em += 0.66;
    else if (/[⁰¹²³⁴⁵⁶⁷⁸⁹⁻]/.test(c)) em += 0.46;
    else if (c === ' ') em += 0.34;
    else if (/[.,:;|()/'!]/.test(c)) em += 0.42;
    else if (/[a-z]/.test(c)) em += 0.64;
    else if (/[жшщыюмЖШЩЫЮМ−—]/.test(c)) em += 0.92;
    else em += 0.76;
  }
  return em * size * (bold ? 1.12 : 1);
}

function convergencePicture(view, width, own) {
  const STYLE = CONVERGENCE_STYLE;
  const ink = own ? '#1b1b1b' : 'currentColor';
  const paper = own ? '#ffffff' : 'none';
  const font = width < 480 ? 11 : 13;
  const samples = view.samples;
  const run = view.run;
  const counts = view.counts;
  const textWidth = (text, bold) => convergenceTextWidth(text, font, bold);
  // k from 1 to the largest count the report prints.
  const largest = convergenceLargestCount(view);
  const xMax = Math.max(1, Math.log10(largest));

  // The levels (decimal logarithms) drawn: deviations, terms, E and E/10;
  // a zero stands on a floor a decade below the lowest level.
  const levels = samples.map((s) => convergenceLevel(s.deviation));
  const termLevel = (s) => s.nextTerm > 0 && s.nextTerm < Infinity ? Math.log10(s.nextTerm) :
    s.nextTerm === 0 ? -Infinity : NaN;
  const termLevels = samples.map(termLevel);
  const lineLevel = (v) => v > 0 && v < Infinity ? Math.log10(v) : v === 0 ? -Infinity : NaN;
  const lines = run ? [[lineLevel(run.e), STYLE.e, 'E'], [lineLevel(run.reducedE), STYLE.reduced, 'E/10']] : [];
  let lowest = Infinity;
  let highest = -Infinity;
  let zero = false;
  for (const level of [...levels, ...termLevels, ...lines.map(([level]) => level)]) {
    if (level === -Infinity) zero = true;
    if (!Number.isFinite(level)) continue;
    lowest = Math.min(lowest, level);
    highest = Math.max(highest, level);
  }
  let yHigh = highest > -Infinity ? Math.ceil(highest) : 0;
  let yLow = lowest < Infinity ? Math.floor(lowest) : -3;
  if (yHigh - yLow < 2) yLow = yHigh - 2;

  // The margins: room for the y labels on the left, for "E/10" on the right,
  // for the axis title (and the run's title in a file of its own) on top.
  const power = convergencePower;
  const heading = own && run ? `Ряд для ln(1+x): ${convergenceRunTitle(view)}` : '';
  const headingTop = heading ? font * 2 : 0;
  const left = Math.ceil(Math.max(textWidth(power(yLow)), textWidth(power(yHigh)), textWidth('0')) + 10);
  const right = Math.ceil(textWidth('E/10') + 8);
  const top = headingTop + font * 2.6;
  const plotWidth = width - left - right;
  const plotHeight = Math.round(Math.min(380, Math.max(190, plotWidth * 0.55)));
  const bottom = top + plotHeight;
  // A zero stands on a floor below the lowest decade, a decade or room for
  // a label below it, whichever is more.
  const room = font * 1.6;
  const yFloor = zero ? yLow - Math.max(1, room * (yHigh - yLow) / (plotHeight - room)) : yLow;
  const x = (k) => left + plotWidth * Math.log10(Math.max(1, k)) / xMax;
  const y = (level) => top + plotHeight * (yHigh - (level > yFloor ? level : yFloor)) / (yHigh - yFloor);

  const out = [];
  const node = (tag, attributes, text = '') => ({tag, attributes, text, children: []});
  const stroke = (style) => ({'stroke': style.stroke, 'stroke-width': String(style.width),
                              'stroke-dasharray': style.dash});
  const line = (x1, y1, x2, y2, style, extra = {}) =>
    out.push(node('line', Object.assign({x1, y1, x2, y2}, stroke(style), extra)));
  const grid = {stroke: ink, width: 0.5, dash: '1 3'};
  const axis = {stroke: ink, width: 1, dash: ''};

  // Labels: each text's box (from its estimated width and the face's
  // ascent and descent) is kept, and a label that may go in several places
  // takes the first where its box meets no other box.
  const boxes = [];
  const boxOf = (tx, ty, text, anchor, bold) => {
    const w = textWidth(text, bold);
    const x0 = anchor === 'start' ? tx : anchor === 'end' ? tx - w : tx - w / 2;
    return {x0, x1: x0 + w, y0: ty - font * 0.95, y1: ty + font * 0.28};
  };
  const meets = (a, b) => a.x0 < b.x1 + 1 && b.x0 < a.x1 + 1 && a.y0 < b.y1 + 1 && b.y0 < a.y1 + 1;
  const label = (tx, ty, text, anchor = 'middle', extra = {}) => {
    boxes.push(boxOf(tx, ty, text, anchor, extra['font-weight'] === 'bold'));
    out.push(node('text', Object.assign({'x': tx, 'y': ty, 'text-anchor': anchor}, extra), text));
  };
  // Candidates [x, y, anchor]; the first whose box is free and within
  // `area`; where none is, the first of all, or none for a label that
  // something else (the legend) names too.
  const placeLabel = (candidates, text, area, extra = {}, optional = false) => {
    const bold = extra['font-weight'] === 'bold';
    const fits = ([tx, ty, anchor]) => {
      const b = boxOf(tx, ty, text, anchor, bold);
      return b.x0 >= area.x0 && b.x1 <= area.x1 && b.y0 >= area.y0 && b.y1 <= area.y1 &&
        !boxes.some((other) => meets(b, other));
    };
    const found = candidates.find(fits);
    if (!found && optional) return;
    const [tx, ty, anchor] = found || candidates[0];
    label(tx, ty, text, anchor, extra);
  };

  // Decades of k, every one ticked, labels as far apart as they fit; the
  // steps between decades ticked where there is room, and labelled where
  // the decades are few.
  const decades = Math.floor(xMax + 1e-9);
  let labelEvery = 1;
  const decadeBox = (d) => boxOf(x(10 ** d), bottom + font * 1.3, convergenceCount(10 ** d), 'middle');
  while (labelEvery <= decades &&
         Array.from({length: decades + 1}, (_, d) => d).filter((d) => d % labelEvery === 0)
           .some((d, i, list) => i > 0 && meets(decadeBox(list[i - 1]), decadeBox(d)))) ++labelEvery;
  for (let d = 0; d <= decades; ++d) {
    const at = x(10 ** d);
    line(at, top, at, bottom, grid, {opacity: '0.5'});
    line(at, bottom, at, bottom + 4, axis);
    if (d % labelEvery === 0) label(at, bottom + font * 1.3, convergenceCount(10 ** d));
  }
  const perDecade = plotWidth / xMax;
  if (perDecade * Math.log10(10 / 9) >= 4) {
    for (let d = 0; d <= decades; ++d) {
      for (const m of [5, 2, 3, 4, 6, 7, 8, 9]) {
        const k = m * 10 ** d;
        if (k > largest) continue;
        const at = x(k);
        line(at, bottom, at, bottom + 2.5, axis, {'class': 'minor'});
        if (xMax <= 3) {
          const text = convergenceCount(k);
          const b = boxOf(at, bottom + font * 1.3, text, 'middle');
          if (!boxes.some((other) => meets({x0: b.x0 - font * 0.4, x1: b.x1 + font * 0.4, y0: b.y0, y1: b.y1}, other))) {
            label(at, bottom + font * 1.3, text);
          }
        }
      }
    }
  }
  // Decades of the values, as many labelled as fit.
  const yEvery = Math.max(1, Math.ceil((yHigh - yLow) / Math.max(2, plotHeight / (font * 2.6))));
  if (zero) label(left - 6, bottom + font * 0.35, '0', 'end');
  for (let d = yHigh; d >= yLow; d -= yEvery) {
    const at = y(d);
    line(left, at, left + plotWidth, at, grid, {opacity: '0.5'});
    if (!boxes.some((other) => meets(boxOf(left - 6, at + font * 0.35, power(d), 'end'), other))) {
      label(left - 6, at + font * 0.35, power(d), 'end');
    }
  }
  line(left, top, left, bottom, axis);
  line(left, bottom, left + plotWidth, bottom, axis);
  label(left + plotWidth / 2, bottom + font * 2.7, 'число слагаемых k');
  label(4, top - font * 1.25, '|s − s_k| и модуль члена |t_k|', 'start');

  // E and E/10, their names at the right end, one under the other where
  // they would meet.
  const rightArea = {x0: left + plotWidth, x1: width, y0: headingTop, y1: bottom + font * 3};
  for (const [level, style, name] of lines) {
    if (Number.isNaN(level)) continue;
    const at = y(level);
    line(left, at, left + plotWidth, at, style, {'data-line': name});
    const tx = left + plotWidth + 3;
    const ty = at + font * 0.35;
    const shifts = [0, 1, -1, 2, -2, 3, -3].map((step) => [tx, ty + step * font * 1.3, 'start']);
    placeLabel(shifts, name, rightArea, {fill: style.stroke});
  }

  // The markers where s1, s2 and s3 end, at the counts of the report; their
  // boxes are kept before any label beside them is placed.
  const MARKERS = {1: 'circle', 2: 'square', 3: 'triangle'};
  const marks = [];
  for (const [sum, count] of Object.entries(counts)) {
    const at = convergenceLastAtOrBefore(samples, count);
    const px = x(count);
    const py = at >= 0 ? y(levels[at]) : bottom;
    marks.push({sum: Number(sum), count, px, py});
    boxes.push({x0: px - 6, x1: px + 6, y0: py - 6.5, y1: py + 5});
  }

  // The floor where the 80-bit sum stops changing. A floor at zero is drawn
  // just above the axis, where it shows.
  const settledAt = samples.findIndex((s) => s.settled);
  const settled = settledAt >= 0 ? samples[settledAt] : null;
  let floorY = 0;
  if (settled) {
    const half = STYLE.floor.width / 2;
    floorY = Math.min(y(levels[settledAt]), bottom - half - 1);
    line(x(settled.count), floorY, x(largest), floorY, STYLE.floor,
         {'opacity': '0.35', 'id': 'convergence-floor', 'data-count': String(settled.count)});
  }

  // The term's magnitude and the deviation, one path each, zero on the floor.
  const path = (points, style, id) => {
    if (points.length === 0) return;
    const d = points.map(([px, py], i) => `${i ? 'L' : 'M'}${px.toFixed(1)} ${py.toFixed(1)}`).join(' ');
    out.push(node('path', Object.assign({'id': id, 'd': d, 'fill': 'none', 'stroke-linejoin': 'round'},
                                       stroke(style))));
  };
  const terms = [];
  samples.forEach((s, i) => {
    if (!Number.isNaN(termLevels[i]) && s.count + 1 <= largest) terms.push([x(s.count + 1), y(termLevels[i])]);
  });
  path(terms, STYLE.term, 'convergence-term');
  const deviations = [];
  samples.forEach((s, i) => {
    if (!Number.isNaN(levels[i])) deviations.push([x(s.count), y(levels[i])]);
  });
  path(deviations, STYLE.deviation, 'convergence-deviation');

  for (const {sum, count, px, py} of marks) {
    const mark = {'data-sum': String(sum), 'data-count': String(count), 'class': 'marker',
                  'fill': own ? paper : 'Canvas', 'stroke': ink, 'stroke-width': '1.6'};
    const shape = MARKERS[sum];
    if (shape === 'circle') out.push(node('circle', Object.assign({cx: px, cy: py, r: 5}, mark)));
    if (shape === 'square') out.push(node('rect', Object.assign({x: px - 4.5, y: py - 4.5, width: 9, height: 9}, mark)));
    if (shape === 'triangle') {
      out.push(node('path', Object.assign({d: `M${px.toFixed(1)} ${(py - 6).toFixed(1)} l5.5 9.5 h-11 z`}, mark)));
    }
  }
  // Their names beside them: s1 above, s2 to the left, s3 to the right by
  // preference, elsewhere around the marker where those meet another label.
  const plotArea = {x0: 0, x1: width, y0: headingTop, y1: bottom + font * 3};
  for (const {sum, px, py} of marks) {
    const around = (r) => [
      [px, py - r - font * 0.35, 'middle'], [px - r - 2, py + font * 0.35, 'end'],
      [px + r + 2, py + font * 0.35, 'start'], [px, py + r + font * 0.95, 'middle'],
      [px - r, py - r, 'end'], [px + r, py - r, 'start'], [px - r, py + r + font * 0.7, 'end'],
      [px + r, py + r + font * 0.7, 'start']];
    const preferred = [0, 1, 2][sum - 1];
    const near = around(7);
    const candidates = [near[preferred], ...near.filter((_, i) => i !== preferred), ...around(7 + font),
                        ...around(7 + 2.2 * font)];
    placeLabel(candidates, `s${sum}`, plotArea, {'font-weight': 'bold', 'class': 'sum-name'});
  }
  if (settled) {
    const name = 'предел 80-битной суммы';
    const end = x(largest);
    const start = x(settled.count);
    const candidates = [];
    for (const tx of [end - font * 2, end - font * 5, (start + end) / 2 + textWidth(name) / 2, start + textWidth(name)]) {
      candidates.push([tx, floorY - font * 0.6, 'end'], [tx, floorY + font * 1.4, 'end'],
                      [tx, floorY - font * 1.9, 'end']);
    }
    placeLabel(candidates, name, {x0: left, x1: left + plotWidth, y0: top - font, y1: bottom - 2},
               {'font-style': 'italic', 'class': 'floor-name'}, true);
  }

  // The legend, in rows as wide as the picture.
  const legend = [
    [STYLE.deviation, 'отклонение |s − s_k|'],
    [STYLE.term, 'модуль члена |t_k| = |xᵏ/k|'],
    [STYLE.e, 'E'],
    [STYLE.reduced, 'E/10'],
    [null, '○ □ △ — где кончаются s1, s2, s3'],
  ];
  if (settled) legend.push([STYLE.floor, 'предел 80-битной суммы']);
  let lx = 4;
  let ly = bottom + font * 4.6;
  for (const [style, text] of legend) {
    const itemWidth = (style ? 30 : 0) + textWidth(text) + font * 1.2;
    if (lx + itemWidth > width - 4 && lx > 4) {
      lx = 4;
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
  const sentences = convergenceExplanations(view);
  for (const sentence of sentences) {
    for (const text of convergenceWrap(sentence, (t) => textWidth(t) <= width - 8)) {
      label(4, captionY, text, 'start', {'font-style': 'italic'});
      captionY += font * 1.3;
    }
  }
  const height = Math.ceil(captionY);
  const title = run ? `Ряд для ln(1+x): ${convergenceRunTitle(view)}` : 'Ряд для ln(1+x)';
  const root = node('svg', {
    'width': String(width), 'height': String(height), 'viewBox': `0 0 ${width} ${height}`, 'role': 'img',
    'aria-labelledby': 'convergence-svg-title', 'aria-describedby': 'convergence-svg-desc',
    'font-family': 'system-ui, sans-serif', 'font-size': String(font), 'fill': ink, 'color': ink,
    'data-left': String(left), 'data-width': String(plotWidth), 'data-bottom': String(bottom),
    'data-log-max': String(xMax),
  });
  root.children.push(node('title', {id: 'convergence-svg-title'}, title),
                     node('desc', {id: 'convergence-svg-desc'}, [convergenceSummary(view), ...sentences].join(' ')));
  if (own) root.children.push(node('rect', {width: '100%', height: '100%', fill: paper}));
  if (heading) root.children.push(node('text', {'x': 4, 'y': font * 1.3, 'font-weight': 'bold'}, heading));
  root.children.push(...out);
  return root;
}

// The largest count drawn: that of the last sample, N, or a reported count.
function convergenceLargestCount(view) {
  const last = view.samples.length ? view.samples[view.samples.length - 1].count : 1;
  return Math.max(1, last, view.run ? view.run.n : 1, ...Object.values(view.counts));
}

// The index of the last sample of `count` terms or fewer, -1 if none.
function convergenceLastAtOrBefore(samples, count) {
  for (let i = samples.length - 1; i >= 0; --i) if (samples[i].count <= count) return i;
  return -1;
}

// 10^d as the y labels write it: 1, 10, 10⁻³.
function convergencePower(d) {
  const SUPERSCRIPT = {'-': '⁻', 0: '⁰', 1: '¹', 2: '²', 3: '³', 4: '⁴', 5: '⁵', 6: '⁶', 7: '⁷', 8: '⁸', 9: '⁹'};
  return d === 0 ? '1' : d === 1 ? '10' : '10' + Array.from(String(d), (c) => SUPERSCRIPT[c]).join('');
}

// A count as the k axis writes it: 5, 200, 3 тыс., 10 млн, 1 млрд.
function convergenceCount(k) {
  for (const [at, name] of [[1e9, 'млрд'], [1e6, 'млн'], [1e3, 'тыс.']]) {
    if (k >= at) return `${Math.round(k / at * 1000) / 1000} ${name}`;
  }
  return String(k);
}

// The run in a sentence: where each sum ends and how far from s it is, the
// least deviation reached, and how the run ended.
function convergenceSummary(view) {
  const number = (v) => v.toLocaleString('ru-RU');
  const samples = view.samples;
  const parts = [];
  const names = {1: 'Сумма для N (s1)', 2: 'сумма с учётом E (s2)', 3: 'сумма с учётом E/10 (s3)'};
  for (const [sum, count] of Object.entries(view.counts)) {
    const at = samples.findIndex((s) => s.count === count);
    parts.push(count === 0 ? `${names[sum]} — без слагаемых` :
      `${names[sum]} кончается на k = ${number(count)}` + (at >= 0 ? `, |s − s${sum}| = ${samples[at].deviation}` : ''));
  }
  const list = [];
  if (parts.length) list.push(parts.join('; ') + '.');
  let least = -1;
  samples.forEach((s, i) => {
    const level = convergenceLevel(s.deviation);
    if (!Number.isNaN(level) && (least < 0 || level < convergenceLevel(samples[least].deviation))) least = i;
  });
  if (least >= 0) {
    const s = samples[least];
    list.push(convergenceLevel(s.deviation) === -Infinity
      ? `Отклонение доходит до нуля при k = ${number(s.count)}.`
      : `Наименьшее отклонение — ${s.deviation}, при k = ${number(s.count)}.`);
  }
  const last = samples.length ? samples[samples.length - 1].count : 0;
  if (view.end === 'running') list.push(`Запуск идёт, k = ${number(last)}.`);
  if (view.end === 'stopped') list.push(`Запуск прерван на k = ${number(last)}.`);
  if (view.end === 'failed') list.push(`Программа остановлена ошибкой на k = ${number(last)}, не напечатав всех сумм.`);
  if (list.length === 0) list.push('Сумм ещё нет.');
  return list.join(' ');
}

// What the floor and the zeros mean.
function convergenceExplanations(view) {
  const number = (v) => v.toLocaleString('ru-RU');
  const list = [];
  const settled = view.samples.find((s) => s.settled);
  if (settled) {
    list.push(`С k = ${number(settled.count)} сумма больше не меняется: каждый следующий член меньше половины ` +
              `единицы последнего разряда суммы, так что у 80-битной суммы свой предел, |s − s_k| = ` +
              `${settled.deviation}, и дальше до N линия идёт ровно.`);
  }
  if (view.samples.some((s) => convergenceLevel(s.deviation) === -Infinity)) {
    list.push('Отклонение, равное нулю (сумма совпала с s), отмечено на нижнем краю графика, у подписи 0.');
  }
  if (view.samples.some((s) => s.nextTerm === 0)) {
    list.push('Член меньше наименьшего числа binary64 (около 4,9·10⁻³²⁴) отмечен у подписи 0.');
  }
  if (view.run && view.run.reducedE === 0) {
    list.push('E/10 меньше наименьшего числа binary64 и равно нулю: его линия — у подписи 0.');
  }
  if (view.counts[2] === 0 || view.counts[3] === 0) {
    list.push('Сумма без слагаемых (0 слагаемых) отмечена у левого края: шкала k начинается с 1.');
  }
  return list;
}

// A sentence in lines that `fits`.
function convergenceWrap(text, fits) {
  const lines = [];
  let current = '';
  for (const word of text.split(' ')) {
    const longer = current ? current + ' ' + word : word;
    if (current && !fits(longer)) {
      lines.push(current);
      current = word;
    } else {
      current = longer;
    }
  }
  if (current) lines.push(current);
  return lines;
}
