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
    else if (/[жшщыюмфЖШЩЫЮМФ−—]/.test(c)) em += 0.92;
    else if (/[а-яё]/.test(c)) em += 0.68;
    else em += 0.78;
  }
  return em * size * (bold ? 1.12 : 1);
}

function convergencePicture(view, width, own) {
  const p = convergenceFrame(view, width, own);
  convergenceDrawing(p);
  convergenceKAxis(p);
  convergenceValueAxis(p);
  convergenceToleranceLines(p);
  const marks = convergenceMarks(p);
  const floorY = convergenceFloor(p);
  convergenceCurves(p);
  convergenceMarkers(p, marks);
  convergenceSumNames(p, marks);
  convergenceFloorName(p, floorY);
  return convergenceRoot(p, convergenceCaptions(p, convergenceLegend(p)));
}

// The levels drawn (decimal logarithms: deviations, terms, E and E/10), the
// scales and the margins: room for the y labels on the left, for "E/10" on
// the right, for the axis title (and the run's title in a file of its own)
// on top. A zero stands on a floor below the lowest decade, a decade or room
// for a label below it, whichever is more.
function convergenceFrame(view, width, own) {
  const p = {view, width, own, font: width < 480 ? 11 : 13, ink: own ? '#1b1b1b' : 'currentColor',
             paper: own ? '#ffffff' : 'none'};
  const font = p.font;
  p.textWidth = (text, bold) => convergenceTextWidth(text, font, bold);
  // k from 1 to the largest count the report prints.
  p.largest = convergenceLargestCount(view);
  p.xMax = Math.max(1, Math.log10(p.largest));
  const lineLevel = (v) => v > 0 && v < Infinity ? Math.log10(v) : v === 0 ? -Infinity : NaN;
  p.levels = view.samples.map((s) => convergenceLevel(s.deviation));
  p.termLevels = view.samples.map((s) => lineLevel(s.nextTerm));
  p.lines = view.run ? [[lineLevel(view.run.e), CONVERGENCE_STYLE.e, 'E'],
                        [lineLevel(view.run.reducedE), CONVERGENCE_STYLE.reduced, 'E/10']] : [];
  let lowest = Infinity;
  let highest = -Infinity;
  p.zero = false;
  for (const level of [...p.levels, ...p.termLevels, ...p.lines.map(([level]) => level)]) {
    if (level === -Infinity) p.zero = true;
    if (!Number.isFinite(level)) continue;
    lowest = Math.min(lowest, level);
    highest = Math.max(highest, level);
  }
  p.yHigh = highest > -Infinity ? Math.ceil(highest) : 0;
  p.yLow = lowest < Infinity ? Math.floor(lowest) : -3;
  if (p.yHigh - p.yLow < 2) p.yLow = p.yHigh - 2;

  p.heading = own && view.run ? `Ряд для ln(1+x): ${convergenceRunTitle(view)}` : '';
  p.headingTop = p.heading ? font * 2 : 0;
  p.left = Math.ceil(Math.max(p.textWidth(convergencePower(p.yLow)), p.textWidth(convergencePower(p.yHigh)),
                              p.textWidth('0')) + 10);
  p.top = p.headingTop + font * 2.6;
  p.plotWidth = width - p.left - Math.ceil(p.textWidth('E/10') + 8);
  p.plotHeight = Math.round(Math.min(380, Math.max(190, p.plotWidth * 0.55)));
  p.bottom = p.top + p.plotHeight;
  const room = font * 1.6;
  p.yFloor = p.zero ? p.yLow - Math.max(1, room * (p.yHigh - p.yLow) / (p.plotHeight - room)) : p.yLow;
  p.x = (k) => p.left + p.plotWidth * Math.log10(Math.max(1, k)) / p.xMax;
  p.y = (level) => p.top + p.plotHeight * (p.yHigh - (level > p.yFloor ? level : p.yFloor)) / (p.yHigh - p.yFloor);
  return p;
}

// What the picture is drawn with: p.out, the elements in their order;
// p.line and p.path; and its labels, each text's box (from its estimated
// width and the face's ascent and descent) kept in p.boxes: a label that may
// go in several places (p.placeLabel) takes the first where its box meets
// no other box.
function convergenceDrawing(p) {
  const font = p.font;
  p.out = [];
  p.boxes = [];
  p.node = (tag, attributes, text = '') => ({tag, attributes, text, children: []});
  const stroke = (style) => ({'stroke': style.stroke, 'stroke-width': String(style.width),
                              'stroke-dasharray': style.dash});
  p.line = (x1, y1, x2, y2, style, extra = {}) =>
    p.out.push(p.node('line', Object.assign({x1, y1, x2, y2}, stroke(style), extra)));
  p.path = (points, style, id) => {
    if (points.length === 0) return;
    const d = points.map(([px, py], i) => `${i ? 'L' : 'M'}${px.toFixed(1)} ${py.toFixed(1)}`).join(' ');
    p.out.push(p.node('path', Object.assign({'id': id, 'd': d, 'fill': 'none', 'stroke-linejoin': 'round'},
                                            stroke(style))));
  };
  p.grid = {stroke: p.ink, width: 0.5, dash: '1 3'};
  p.axis = {stroke: p.ink, width: 1, dash: ''};
  p.boxOf = (tx, ty, text, anchor, bold) => {
    const w = p.textWidth(text, bold);
    const x0 = anchor === 'start' ? tx : anchor === 'end' ? tx - w : tx - w / 2;
    return {x0, x1: x0 + w, y0: ty - font * 0.95, y1: ty + font * 0.28};
  };
  p.meets = (a, b) => a.x0 < b.x1 + 1 && b.x0 < a.x1 + 1 && a.y0 < b.y1 + 1 && b.y0 < a.y1 + 1;
  p.free = (box) => !p.boxes.some((other) => p.meets(box, other));
  p.label = (tx, ty, text, anchor = 'middle', extra = {}) => {
    p.boxes.push(p.boxOf(tx, ty, text, anchor, extra['font-weight'] === 'bold'));
    p.out.push(p.node('text', Object.assign({'x': tx, 'y': ty, 'text-anchor': anchor}, extra), text));
  };
  // Candidates [x, y, anchor]; the first whose box is free and within
  // `area`; where none is, the first of all, or none for a label that
  // something else (the legend) names too.
  p.placeLabel = (candidates, text, area, extra = {}, optional = false) => {
    const bold = extra['font-weight'] === 'bold';
    const fits = ([tx, ty, anchor]) => {
      const b = p.boxOf(tx, ty, text, anchor, bold);
      return b.x0 >= area.x0 && b.x1 <= area.x1 && b.y0 >= area.y0 && b.y1 <= area.y1 && p.free(b);
    };
    const found = candidates.find(fits);
    if (!found && optional) return;
    const [tx, ty, anchor] = found || candidates[0];
    p.label(tx, ty, text, anchor, extra);
  };
}

// Decades of k, every one ticked, labels as far apart as they fit; the
// steps between decades ticked where there is room, and labelled where the
// decades are few.
function convergenceKAxis(p) {
  const {font, bottom} = p;
  const decades = Math.floor(p.xMax + 1e-9);
  const below = bottom + font * 1.3;
  const decadeBox = (d) => p.boxOf(p.x(10 ** d), below, convergenceCount(10 ** d), 'middle');
  const labelled = (every) => Array.from({length: decades + 1}, (_, d) => d).filter((d) => d % every === 0);
  let every = 1;
  while (every <= decades && labelled(every).some((d, i, list) => i > 0 && p.meets(decadeBox(list[i - 1]), decadeBox(d)))) {
    ++every;
  }
  for (let d = 0; d <= decades; ++d) {
    const at = p.x(10 ** d);
    p.line(at, p.top, at, bottom, p.grid, {opacity: '0.5'});
    p.line(at, bottom, at, bottom + 4, p.axis);
    if (d % every === 0) p.label(at, below, convergenceCount(10 ** d));
  }
  if (p.plotWidth / p.xMax * Math.log10(10 / 9) < 4) return;
  for (let d = 0; d <= decades; ++d) {
    for (const m of [5, 2, 3, 4, 6, 7, 8, 9]) {
      const k = m * 10 ** d;
      if (k > 10 ** p.xMax) continue;
      const at = p.x(k);
      p.line(at, bottom, at, bottom + 2.5, p.axis, {'class': 'minor'});
      const text = convergenceCount(k);
      const b = p.boxOf(at, below, text, 'middle');
      if (p.xMax <= 3 && p.free({x0: b.x0 - font * 0.4, x1: b.x1 + font * 0.4, y0: b.y0, y1: b.y1})) {
        p.label(at, below, text);
      }
    }
  }
  p.label(p.left + p.plotWidth / 2, bottom + font * 2.7, 'число слагаемых k');
}

// Decades of the values, as many labelled as fit, the zero's label first.
function convergenceValueAxis(p) {
  const {font, left, bottom} = p;
  const every = Math.max(1, Math.ceil((p.yHigh - p.yLow) / Math.max(2, p.plotHeight / (font * 2.6))));
  if (p.zero) p.label(left - 6, bottom + font * 0.35, '0', 'end');
  for (let d = p.yHigh; d >= p.yLow; d -= every) {
    const at = p.y(d);
    p.line(left, at, left + p.plotWidth, at, p.grid, {opacity: '0.5'});
    if (p.free(p.boxOf(left - 6, at + font * 0.35, convergencePower(d), 'end'))) {
      p.label(left - 6, at + font * 0.35, convergencePower(d), 'end');
    }
  }
  p.line(left, p.top, left, bottom, p.axis);
  p.line(left, bottom, left + p.plotWidth, bottom, p.axis);
  p.label(4, p.top - font * 1.25, '|s − s_k| и модуль члена |t_k|', 'start');
}

// E and E/10, their names at the right end, one under the other where they
// would meet.
function convergenceToleranceLines(p) {
  const right = p.left + p.plotWidth;
  const area = {x0: right, x1: p.width, y0: p.headingTop, y1: p.bottom + p.font * 3};
  for (const [level, style, name] of p.lines) {
    if (Number.isNaN(level)) continue;
    const at = p.y(level);
    p.line(p.left, at, right, at, style, {'data-line': name});
    const shifts = [0, 1, -1, 2, -2, 3, -3].map((step) => [right + 3, at + p.font * (0.35 + step * 1.3), 'start']);
    p.placeLabel(shifts, name, area, {fill: style.stroke});
  }
}

// Where s1, s2 and s3 end, at the counts of the report: their boxes are kept
// before any label beside them is placed.
function convergenceMarks(p) {
  const marks = [];
  for (const [sum, count] of Object.entries(p.view.counts)) {
    const at = convergenceLastAtOrBefore(p.view.samples, count);
    const px = p.x(count);
    const py = at >= 0 ? p.y(p.levels[at]) : p.bottom;
    marks.push({sum: Number(sum), count, px, py});
    p.boxes.push({x0: px - 6, x1: px + 6, y0: py - 6.5, y1: py + 5});
  }
  return marks;
}

// The floor where the 80-bit sum stops changing; its height, 0 for none. A
// floor at zero is drawn just above the axis, where it shows.
function convergenceFloor(p) {
  const at = p.view.samples.findIndex((s) => s.settled);
  if (at < 0) return 0;
  const settled = p.view.samples[at];
  const floorY = Math.min(p.y(p.levels[at]), p.bottom - CONVERGENCE_STYLE.floor.width / 2 - 1);
  p.line(p.x(settled.count), floorY, p.x(p.largest), floorY, CONVERGENCE_STYLE.floor,
         {'opacity': '0.35', 'id': 'convergence-floor', 'data-count': String(settled.count)});
  return floorY;
}

// The term's magnitude at k (the term after the sum of k - 1 terms) and the
// deviation, one path each, zero on the floor.
function convergenceCurves(p) {
  const terms = [];
  const deviations = [];
  p.view.samples.forEach((s, i) => {
    if (!Number.isNaN(p.termLevels[i]) && s.count + 1 <= p.largest) terms.push([p.x(s.count + 1), p.y(p.termLevels[i])]);
    if (!Number.isNaN(p.levels[i])) deviations.push([p.x(s.count), p.y(p.levels[i])]);
  });
  p.path(terms, CONVERGENCE_STYLE.term, 'convergence-term');
  p.path(deviations, CONVERGENCE_STYLE.deviation, 'convergence-deviation');
}

function convergenceMarkers(p, marks) {
  for (const {sum, count, px, py} of marks) {
    const mark = {'data-sum': String(sum), 'data-count': String(count), 'class': 'marker',
                  'fill': p.own ? p.paper : 'Canvas', 'stroke': p.ink, 'stroke-width': '1.6'};
    if (sum === 1) p.out.push(p.node('circle', Object.assign({cx: px, cy: py, r: 5}, mark)));
    if (sum === 2) p.out.push(p.node('rect', Object.assign({x: px - 4.5, y: py - 4.5, width: 9, height: 9}, mark)));
    if (sum === 3) {
      p.out.push(p.node('path', Object.assign({d: `M${px.toFixed(1)} ${(py - 6).toFixed(1)} l5.5 9.5 h-11 z`}, mark)));
    }
  }
}

// The sums' names beside their markers: s1 above, s2 to the left, s3 to the
// right by preference, elsewhere around the marker where those meet another
// label, and farther out, ring by ring, where the near places are taken (at
// the right end of a run near 1, by the other names, E's and E/10's).
function convergenceSumNames(p, marks) {
  const font = p.font;
  const area = {x0: 0, x1: p.width, y0: p.headingTop, y1: p.bottom + font * 3};
  for (const {sum, px, py} of marks) {
    const around = (r) => [
      [px, py - r - font * 0.35, 'middle'], [px - r - 2, py + font * 0.35, 'end'],
      [px + r + 2, py + font * 0.35, 'start'], [px, py + r + font * 0.95, 'middle'],
      [px - r, py - r, 'end'], [px + r, py - r, 'start'], [px - r, py + r + font * 0.7, 'end'],
      [px + r, py + r + font * 0.7, 'start']];
    const near = around(7);
    const candidates = [near[sum - 1], ...near.filter((_, i) => i !== sum - 1),
                        ...[1, 2.2, 3.4, 4.6].flatMap((radius) => around(7 + radius * font))];
    p.placeLabel(candidates, `s${sum}`, area, {'font-weight': 'bold', 'class': 'sum-name'});
  }
}

// The floor's name over (or under) its band, left out where it finds no room:
// the legend names it too.
function convergenceFloorName(p, floorY) {
  const settled = p.view.samples.find((s) => s.settled);
  if (!settled) return;
  const name = 'предел 80-битной суммы';
  const font = p.font;
  const end = p.x(p.largest);
  const start = p.x(settled.count);
  const candidates = [];
  for (const tx of [end - font * 2, end - font * 5, (start + end + p.textWidth(name)) / 2, start + p.textWidth(name)]) {
    candidates.push([tx, floorY - font * 0.6, 'end'], [tx, floorY + font * 1.4, 'end'], [tx, floorY - font * 1.9, 'end']);
  }
  p.placeLabel(candidates, name, {x0: p.left, x1: p.left + p.plotWidth, y0: p.top - font, y1: p.bottom - 2},
               {'font-style': 'italic', 'class': 'floor-name'}, true);
}

// The legend, in rows as wide as the picture; the baseline of its last row.
function convergenceLegend(p) {
  const STYLE = CONVERGENCE_STYLE;
  const font = p.font;
  const legend = [
    [STYLE.deviation, 'отклонение |s − s_k|'],
    [STYLE.term, 'модуль члена |t_k| = |xᵏ/k|'],
    [STYLE.e, 'E'],
    [STYLE.reduced, 'E/10'],
    [null, '○ □ △ — где кончаются s1, s2, s3'],
  ];
  if (p.view.samples.some((s) => s.settled)) legend.push([STYLE.floor, 'предел 80-битной суммы']);
  let lx = 4;
  let ly = p.bottom + font * 4.6;
  for (const [style, text] of legend) {
    const itemWidth = (style ? 30 : 0) + p.textWidth(text) + font * 1.2;
    if (lx + itemWidth > p.width - 4 && lx > 4) {
      lx = 4;
      ly += font * 1.45;
    }
    if (style) {
      const floor = style === STYLE.floor;
      p.line(lx, ly - font * 0.35, lx + 26, ly - font * 0.35, floor ? Object.assign({}, style, {width: 5}) : style,
             floor ? {opacity: '0.35'} : {});
    }
    p.label(style ? lx + 30 : lx, ly, text, 'start');
    lx += itemWidth;
  }
  return ly;
}

// What the floor and the zeros mean, in lines as wide as the picture, under
// the legend; the sentences.
function convergenceCaptions(p, legendY) {
  const font = p.font;
  p.captionY = legendY + font * 1.7;
  const sentences = convergenceExplanations(p.view);
  for (const sentence of sentences) {
    for (const text of convergenceWrap(sentence, (t) => p.textWidth(t) <= p.width - 8)) {
      p.label(4, p.captionY, text, 'start', {'font-style': 'italic'});
      // Firefox's box of a line of text is about 1.31 em high: apart there too.
      p.captionY += font * 1.35;
    }
  }
  return sentences;
}

// The SVG element with its title, its description (the run in a sentence,
// and the captions), and what was drawn.
function convergenceRoot(p, sentences) {
  const {view, width, font} = p;
  const height = Math.ceil(p.captionY);
  const title = view.run ? `Ряд для ln(1+x): ${convergenceRunTitle(view)}` : 'Ряд для ln(1+x)';
  const root = p.node('svg', {
    'width': String(width), 'height': String(height), 'viewBox': `0 0 ${width} ${height}`, 'role': 'img',
    'aria-labelledby': 'convergence-svg-title', 'aria-describedby': 'convergence-svg-desc',
    'font-family': 'system-ui, sans-serif', 'font-size': String(font), 'fill': p.ink, 'color': p.ink,
    'data-left': String(p.left), 'data-width': String(p.plotWidth), 'data-bottom': String(p.bottom),
    'data-log-max': String(p.xMax),
  });
  root.children.push(p.node('title', {id: 'convergence-svg-title'}, title),
                     p.node('desc', {id: 'convergence-svg-desc'}, [convergenceSummary(view), ...sentences].join(' ')));
  if (p.own) root.children.push(p.node('rect', {width: '100%', height: '100%', fill: p.paper}));
  if (p.heading) root.children.push(p.node('text', {'x': 4, 'y': font * 1.3, 'font-weight': 'bold'}, p.heading));
  root.children.push(...p.out);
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
