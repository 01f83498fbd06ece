// The page: starts the program the address names (?program=NAME, with the
// settings it gives, if any: settings.js's names) in a Web Worker
// and shows what it hands over. The picture canvas holds the program's own
// 640 x 480 pixels (CSS scales it); the overlay, the faint comparison and the
// whole world are drawn on canvases of their own beside it, from each
// picture's facts (its iteration, trial step and world points). Every picture
// the search drew stays, for the slider and the keys; the players' costs are
// plotted from the console lines; the transcript is exactly the program's
// standard output, the shown picture's lines marked.
//
// The root element says where the page is: data-state is idle (no program
// chosen), running, done (the program has ended and its final picture is
// shown), stopped (the user stopped it: the pictures so far stay) or error
// (data-error holds the message shown); data-status the
// program's exit status once it ended; data-picture the shown picture's
// number. The address keeps the view: picture (1-based), overlay=1, world=1.
'use strict';

const programs = ['chauffeur', 'gridsweep', 'planesweep'];
const width = 640, height = 480;
const pursuer = 12, evader = 8;                 // the players' palette colours
const steps_between_marks = 50;                 // a direction mark every 0.5 of time

const root = document.documentElement;
const $ = (id) => document.getElementById(id);
const address = new URLSearchParams(location.search);
const program = address.get('program');
// ?embed=1: only the picture and its controls, for a frame in another page.
const embedded = address.get('embed') === '1';

// What one run hands over; the page shows one run's store at a time.
function new_store() {
  return {
    palette: null,    // the program's 16 colours, as 0xRRGGBB
    scale: null,      // the picture's scale (model/drawing.h): the pixels of a world unit,
    origin: null,     // the column (and the row) of the world's origin
    plot_half_side: null,  // and the plot square's half side, in world units
    entries: new Uint32Array(1 << 16),
    used: 0,          // entries kept so far
    starts: [],       // where each picture's entries begin
    facts: [],        // each picture's iteration, dp, world points (xy) and their colours
    lines: [],        // the console lines, as printed
    errors: [],       // the lines of its standard error
    line_picture: [], // for each line, the picture shown when it was printed
    exited: false,
    stopped: false,   // by the user
    status: undefined,
    replay: 0,        // going on after a stop: the lines kept, which the run says again
    replayed: 0,      // and how many of them it has said
  };
}
let store = new_store();

// A run's palette and the picture's scale into store s, from the message the
// worker sends before the first line.
function keep_palette_and_scale(s, data) {
  s.palette = data.palette;
  s.scale = data.scale;
  s.origin = data.origin;
  s.plot_half_side = data.plot_half_side;
}

const view = {
  shown: -1, follow: true, playing: null, drawn: -1, drawn_used: -1,
  wanted: null,  // the picture the address asked for, until it exists
  failed: false,
  worker: null,  // the program's, while it runs
  pending: null, // the store of the run started, until its first line takes the screen
};

// ---- the store ----

// A run's message into store s: its entries and its pictures' starts and facts.
function keep(s, data) {
  const { entries, starts, facts } = data;
  if (s.used + entries.length > s.entries.length) {
    let size = s.entries.length;
    while (size < s.used + entries.length) size *= 2;
    const bigger = new Uint32Array(size);
    bigger.set(s.entries.subarray(0, s.used));
    s.entries = bigger;
  }
  s.entries.set(entries, s.used);
  s.used += entries.length;
  s.starts.push(...starts);
  s.facts.push(...facts);
}

function count(s = store) { return s.starts.length; }

// Picture k's entries: from its start to the next picture's, or to the end.
function range(k, s = store) {
  const end = k + 1 < count(s) ? s.starts[k + 1] : s.used;
  return [s.starts[k], end];
}

// A canvas drawn at the screen's own pixels, so that its lines and text are
// sharp and its text as large as it says: the backing store is the canvas's
// box times the device's pixel ratio, and the context draws in CSS pixels.
// Returns the context and the box's width and height. (A canvas that is not
// laid out keeps the size its element gives.)
function fit(canvas) {
  const ratio = window.devicePixelRatio || 1, box = canvas.getBoundingClientRect();
  const W = box.width || canvas.width / ratio, H = box.height || canvas.height / ratio;
  const w = Math.max(1, Math.round(W * ratio)), h = Math.max(1, Math.round(H * ratio));
  if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
  const ctx = canvas.getContext('2d');
  ctx.setTransform(w / W, 0, 0, h / H, 0, 0);
  return { ctx, W, H };
}

// A colour of the page's own (its light or dark theme), by its name in the CSS.
function page_colour(name) { return getComputedStyle(root).getPropertyValue(name).trim(); }

function css_of(color) { return '#' + store.palette[color & 15].toString(16).padStart(6, '0'); }

// Picture k's points of one colour, as [x, y] in world units.
function points_of(k, color) {
  const f = store.facts[k], out = [];
  if (!f) return out;
  for (let i = 0; i < f.colors.length; i++)
    if (f.colors[i] === color) out.push([f.xy[2 * i], f.xy[2 * i + 1]]);
  return out;
}

// The console line of a picture: the last line printed with it that gives
// the costs, before the result block.
function line_of(k) {
  let found = '';
  for (let i = 0; i < store.lines.length && store.lines[i] !== ''; i++)
    if (store.line_picture[i] === k && /sl1=/.test(store.lines[i])) found = store.lines[i];
  return found;
}

// ---- the exact picture ----

// Picture k of store s on a canvas of the picture's own size.
function draw_picture(k, s = store, canvas = $('picture')) {
  const ctx = canvas.getContext('2d');
  const image = ctx.createImageData(width, height);
  const px = new Uint32Array(image.data.buffer);
  const as_abgr = (rgb) => 0xFF000000 | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >>> 16 & 0xFF);
  px.fill(as_abgr(s.palette[0]));
  const [from, to] = range(k, s);
  for (let i = from; i < to; i++) {
    const e = s.entries[i];
    px[e >>> 4] = as_abgr(s.palette[e & 15]);
  }
  ctx.putImageData(image, 0, 0);
}

// What picture k is: the start point, the head of an iteration, the final.
function what_picture(k) {
  const f = store.facts[k];
  if (k === count() - 1 && !store.exited) return 'being drawn: the head of iteration ' + k;
  if (f && f.iteration === 0) return 'the start point';
  if (f && f.iteration < 0) return 'the final picture';
  return 'the head of iteration ' + (f ? f.iteration : k);
}

function shown_index() { return view.follow || view.shown < 0 ? count() - 1 : view.shown; }

function show(k) {
  if (count() === 0) return;
  k = Math.max(0, Math.min(count() - 1, k));
  view.shown = k;
  view.follow = !store.exited && k === count() - 1;
  schedule();
}

// ---- the players' costs ----

// sl1 and sl2 of each line that prints them, up to the result block.
function costs() {
  const points = [];
  for (const line of store.lines) {
    if (line === '') break;
    const m = /sl1=(-?[\d.]+|-?nan|-?inf) sl2=(-?[\d.]+|-?nan|-?inf)/.exec(line);
    if (m) points.push([parseFloat(m[1]), parseFloat(m[2])]);
  }
  return points;
}

// Round ticks over [lo, hi]: 1, 2 or 5 times a power of ten apart.
function ticks(lo, hi, most) {
  const span = hi - lo, raw = span / most;
  const decade = Math.pow(10, Math.floor(Math.log10(raw)));
  const step = [1, 2, 5, 10].map((f) => f * decade).find((s) => span / s <= most);
  const out = [];
  for (let v = Math.ceil(lo / step) * step; v <= hi + step * 1e-9; v += step) out.push(+v.toPrecision(12));
  return out;
}

// The plot's margins in CSS pixels; narrower than wide_plot, its legend takes
// a row of its own under the title.
const plot_frame = { left: 62, right: 14, top: 26, bottom: 40 };
const wide_plot = 460;
function plot_top(W) { return W < wide_plot ? 44 : plot_frame.top; }

function plot_scale() {
  const log = $('log-scale').checked;
  return log ? (v) => Math.sign(v) * Math.log10(1 + Math.abs(v)) : (v) => v;
}

// The plot's x of an iteration's point i of n, and the point nearest x.
function plot_x(i, n, W) { return plot_frame.left + (W - plot_frame.left - plot_frame.right) * i / Math.max(n - 1, 1); }
function plot_point_at(x, n, W) {
  const t = (x - plot_frame.left) / (W - plot_frame.left - plot_frame.right);
  return Math.max(0, Math.min(n - 1, Math.round(t * Math.max(n - 1, 1))));
}

function draw_plot(marked) {
  const { ctx, W, H } = fit($('plot'));
  const { left, right, bottom } = plot_frame, top = plot_top(W);
  const ink = page_colour('--ink'), muted = page_colour('--muted');
  ctx.clearRect(0, 0, W, H);
  ctx.font = '13px system-ui, sans-serif';
  ctx.fillStyle = ink;
  ctx.textAlign = 'left';
  ctx.fillText("The players' costs", left, 16);
  const all = costs(), scale = plot_scale();
  const points = all.filter(([a, b]) => isFinite(a) && isFinite(b));
  if (points.length === 0) return;
  let lo = Math.min(...points.map(([a, b]) => Math.min(a, b)));
  let hi = Math.max(...points.map(([a, b]) => Math.max(a, b)));
  if (hi === lo) { hi += 1; lo -= 1; }
  const slo = scale(lo), shi = scale(hi), n = all.length;
  const y_of = (v) => top + (H - top - bottom) * (shi - scale(v)) / (shi - slo);
  ctx.strokeStyle = '#999';
  ctx.beginPath();
  ctx.moveTo(left, top); ctx.lineTo(left, H - bottom); ctx.lineTo(W - right, H - bottom);
  ctx.stroke();
  ctx.fillStyle = muted;
  ctx.textAlign = 'right';
  const values = $('log-scale').checked
    ? [lo, ...[-1000, -100, -10, -1, 0, 1, 10, 100, 1000].filter((v) => v > lo && v < hi), hi]
    : ticks(lo, hi, 5);
  for (const v of values) {
    const y = y_of(v);
    ctx.fillText(+v.toPrecision(4) + '', left - 6, y + 4);
    ctx.fillRect(left - 3, Math.round(y), 3, 1);
  }
  ctx.textAlign = 'center';
  for (const i of ticks(0, Math.max(n - 1, 1), 6).filter(Number.isInteger))
    ctx.fillText(String(i), plot_x(i, n, W), H - bottom + 16);
  ctx.fillText('iteration (0: the start point)', left + (W - left - right) / 2, H - 6);
  ctx.save();
  ctx.translate(14, top + (H - top - bottom) / 2);
  ctx.rotate(-Math.PI / 2);
  ctx.fillText($('log-scale').checked ? 'cost (log scale)' : 'cost', 0, 0);
  ctx.restore();
  const curves = [[0, '#d04848', 'sl1, the pursuer'], [1, '#606060', 'sl2, the evader']];
  for (const [which, color] of curves) {
    ctx.strokeStyle = color;
    ctx.lineWidth = 1.5;
    ctx.beginPath();
    let pen = false;
    all.forEach((p, i) => {
      if (!isFinite(p[which])) { pen = false; return; }
      const x = plot_x(i, n, W), y = y_of(p[which]);
      if (pen) ctx.lineTo(x, y); else ctx.moveTo(x, y);
      pen = true;
    });
    ctx.stroke();
  }
  ctx.lineWidth = 1;
  ctx.textAlign = 'left';
  curves.forEach(([, color, name], j) => {
    const x = (W < wide_plot ? left : W - right - 270) + 135 * j, y = W < wide_plot ? 34 : 16;
    ctx.fillStyle = color;
    ctx.fillRect(x, y - 5, 14, 3);
    ctx.fillStyle = ink;
    ctx.fillText(name, x + 20, y);
  });
  if (marked >= 0 && marked < n) {
    const x = plot_x(marked, n, W);
    ctx.strokeStyle = '#36c';
    ctx.setLineDash([4, 3]);
    ctx.beginPath();
    ctx.moveTo(x, top); ctx.lineTo(x, H - bottom);
    ctx.stroke();
    ctx.setLineDash([]);
  }
}

// The plot's point under the pointer: its iteration and costs.
function plot_point_under(e) {
  const box = $('plot').getBoundingClientRect(), n = costs().length;
  return n ? plot_point_at(e.clientX - box.left, n, box.width) : -1;
}

// ---- the views beside the exact picture ----

// World to canvas pixels: column x0 + x * scale, row y0 - y * scale; unit is
// what the legend calls a unit's length.
const at = (m, x, y) => [m.x0 + x * m.scale, m.y0 - y * m.scale];

// The exact picture's mapping on a canvas over it, s CSS pixels to each of
// its pixels: a world point falls on the centre of the pixel it lights.
function picture_mapping(s) {
  return { scale: store.scale * s, x0: (store.origin + 0.5) * s, y0: (store.origin + 0.5) * s,
           unit: `${store.scale} px of the picture` };
}

function arrowhead(ctx, x, y, dx, dy, size) {
  const n = Math.hypot(dx, dy);
  if (!(n > 0)) return;
  dx /= n; dy /= n;
  ctx.beginPath();
  for (const side of [-1, 1]) {
    ctx.moveTo(x, y);
    ctx.lineTo(x + size * (-dx * 0.87 - side * dy * 0.5), y + size * (-dy * 0.87 + side * dx * 0.5));
  }
  ctx.stroke();
}

function draw_axes(ctx, m, W, H) {
  const [c0, r0] = at(m, 0, 0);
  ctx.strokeStyle = 'rgba(120, 170, 255, 0.8)';
  ctx.fillStyle = 'rgb(190, 210, 255)';
  ctx.lineWidth = 1;
  ctx.beginPath();
  ctx.moveTo(0, r0); ctx.lineTo(W, r0);
  ctx.moveTo(c0, 0); ctx.lineTo(c0, H);
  ctx.stroke();
  const step = [1, 2, 5, 10, 20, 50, 100, 1000, 10000].find((s) => s * m.scale >= 40) || 1e5;
  ctx.font = '12px system-ui, sans-serif';
  ctx.textAlign = 'center';
  for (let u = Math.ceil(-m.x0 / m.scale / step) * step; m.x0 + u * m.scale < W; u += step)
    if (u) { const [c] = at(m, u, 0); ctx.fillRect(c - 0.5, r0 - 3, 1, 7); ctx.fillText(String(u), c, r0 + 15); }
  ctx.textAlign = 'left';
  for (let u = Math.ceil((m.y0 - H) / m.scale / step) * step; m.y0 - u * m.scale > 0; u += step)
    if (u) { const [, r] = at(m, 0, u); ctx.fillRect(c0 - 3, r - 0.5, 7, 1); ctx.fillText(String(u), c0 + 6, r + 4); }
  ctx.fillText('x', W - 12, r0 - 6);
  ctx.fillText('y', c0 + 6, 12);
}

// Each path's start (a circle), end (a square; where the end lies beyond
// the canvas, an arrowhead at its edge toward it) and direction marks.
function draw_marks(ctx, m, k, W, H) {
  for (const color of [pursuer, evader]) {
    const p = points_of(k, color);
    if (p.length === 0) continue;
    ctx.strokeStyle = ctx.fillStyle = css_of(color);
    ctx.lineWidth = 1.5;
    for (let i = steps_between_marks; i + 1 < p.length; i += steps_between_marks) {
      const [x, y] = at(m, ...p[i]), [nx, ny] = at(m, ...p[i + 1]);
      if (x >= 0 && x < W && y >= 0 && y < H) arrowhead(ctx, x, y, nx - x, ny - y, 7);
    }
    const [sx, sy] = at(m, ...p[0]);
    ctx.beginPath();
    ctx.arc(sx, sy, 5, 0, 2 * Math.PI);
    ctx.stroke();
    const [ex, ey] = at(m, ...p[p.length - 1]);
    if (ex >= -5 && ex < W + 5 && ey >= -5 && ey < H + 5) {
      ctx.strokeRect(ex - 4.5, ey - 4.5, 9, 9);
    } else if (isFinite(ex) && isFinite(ey)) {
      const cx = Math.min(Math.max(ex, 9), W - 9), cy = Math.min(Math.max(ey, 9), H - 9);
      arrowhead(ctx, cx, cy, ex - cx, ey - cy, 10);
      arrowhead(ctx, cx, cy, ex - cx, ey - cy, 6);
    }
    ctx.lineWidth = 1;
  }
}

// The legend, top left; on a canvas narrower than wide_legend, without the
// hint of the W key.
const wide_legend = 480;
function draw_legend(ctx, m, top, world, W) {
  const lines = [`\u25CB start   \u25A1 end   \u2023 each 0.5 of time`,
                 '\u2023 at the edge: the end lies beyond',
                 `1 unit = ${m.unit}` + (world || W < wide_legend ? '' : '; W: the whole world')];
  const row = 16;
  ctx.font = '12px system-ui, sans-serif';
  ctx.textAlign = 'left';
  const wide = Math.max(...lines.map((l) => ctx.measureText(l).width)) + 16;
  ctx.fillStyle = 'rgba(0, 0, 0, 0.75)';
  ctx.fillRect(8, top, wide, row * 5 + 8);
  [[pursuer, 'pursuer, cost sl1'], [evader, 'evader, cost sl2']].forEach(([c, name], j) => {
    ctx.fillStyle = css_of(c);
    ctx.fillRect(16, top + 11 + row * j, 14, 3);
    ctx.fillStyle = j ? '#c0c0c0' : css_of(c);
    ctx.fillText(name, 36, top + 16 + row * j);
  });
  ctx.fillStyle = '#e6e6e6';
  lines.forEach((l, j) => ctx.fillText(l, 16, top + 16 + row * (j + 2)));
}

function draw_overlay(k) {
  const canvas = $('overlay'), on = $('show-overlay').checked, faint = $('compare').checked;
  canvas.hidden = !on && !faint;
  if (canvas.hidden) return;
  const { ctx, W, H } = fit(canvas), m = picture_mapping(W / width);
  ctx.clearRect(0, 0, W, H);
  if (faint) draw_faint(ctx, k, W, H);
  if (!on) return;
  draw_axes(ctx, m, W, H);
  draw_marks(ctx, m, k, W, H);
  draw_legend(ctx, m, 8, false, W);
}

// The picture to compare with, faintly, where the shown one has no pixel:
// drawn at the picture's own pixels, then scaled as the picture is, W x H.
const faint_canvas = document.createElement('canvas');
faint_canvas.width = width;
faint_canvas.height = height;
function draw_faint(ctx, k, W, H) {
  const j = Math.max(1, Math.min(count(), +$('compare-with').value || 1)) - 1;
  if (j === k) return;
  const faint = faint_canvas.getContext('2d');
  const image = faint.createImageData(width, height), px = new Uint32Array(image.data.buffer);
  const [from, to] = range(j);
  for (let i = from; i < to; i++) {
    const e = store.entries[i], rgb = store.palette[e & 15];
    px[e >>> 4] = 0x60000000 | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >>> 16 & 0xFF);
  }
  const [sfrom, sto] = range(k);
  for (let i = sfrom; i < sto; i++) px[store.entries[i] >>> 4] = 0;
  faint.putImageData(image, 0, 0);
  ctx.imageSmoothingEnabled = false;
  ctx.drawImage(faint_canvas, 0, 0, W, H);
}

// The whole world: every point of the shown picture's paths, the plot
// square and the exact picture's frame (dashed), fitted to the canvas.
function draw_world(k) {
  const canvas = $('world'), on = $('show-world').checked;
  canvas.hidden = !on;
  if (!on) return;
  const { ctx, W, H } = fit(canvas), band = 18, margin = 20;
  const picture_scale = store.scale, origin = store.origin, half = store.plot_half_side;
  const left = -origin / picture_scale, right = (width - origin) / picture_scale;
  const top = origin / picture_scale, bottom = (origin - height) / picture_scale;
  let lo_x = Math.min(-half, left), hi_x = half, lo_y = -half, hi_y = top;
  const f = store.facts[k];
  if (f) for (let i = 0; i < f.colors.length; i++) {
    const x = f.xy[2 * i], y = f.xy[2 * i + 1];
    if (Math.abs(x) < 1e7 && Math.abs(y) < 1e7) {
      lo_x = Math.min(lo_x, x); hi_x = Math.max(hi_x, x);
      lo_y = Math.min(lo_y, y); hi_y = Math.max(hi_y, y);
    }
  }
  const scale = Math.min((W - 2 * margin) / (hi_x - lo_x), (H - 2 * margin - band) / (hi_y - lo_y));
  const m = { scale, x0: W / 2 - scale * (lo_x + hi_x) / 2, y0: (H + band) / 2 + scale * (lo_y + hi_y) / 2,
              unit: `${+scale.toPrecision(3)} px` };
  ctx.fillStyle = '#000';
  ctx.fillRect(0, 0, W, H);
  ctx.strokeStyle = '#5a5a5a';
  const [sx, sy] = at(m, -half, half);
  ctx.strokeRect(sx, sy, 2 * half * scale, 2 * half * scale);
  ctx.strokeStyle = 'rgb(90, 140, 220)';
  ctx.setLineDash([4, 4]);
  const [fx, fy] = at(m, left, top);
  ctx.strokeRect(fx, fy, (right - left) * scale, (top - bottom) * scale);
  ctx.setLineDash([]);
  for (const color of [evader, pursuer]) {
    ctx.strokeStyle = css_of(color);
    ctx.beginPath();
    points_of(k, color).forEach(([x, y], i) => {
      const [c, r] = at(m, x, y);
      if (i) ctx.lineTo(c, r); else ctx.moveTo(c, r);
    });
    ctx.stroke();
  }
  ctx.fillStyle = '#e6e6e6';
  ctx.font = '12px system-ui, sans-serif';
  ctx.textAlign = 'left';
  ctx.fillText("the whole world: the plot square, and dashed the picture's frame", 8, 13);
  if ($('show-overlay').checked) {
    draw_axes(ctx, m, W, H);
    draw_marks(ctx, m, k, W, H);
    draw_legend(ctx, m, band + 6, true, W);
  }
}

// ---- the readouts ----

function draw_figures(k) {
  const f = store.facts[k], line = line_of(k);
  const field = (name) => { const m = new RegExp('(?:^| )' + name + '=(\\S+)').exec(line); return m ? m[1] : '?'; };
  if (!f || !line) { $('figures').textContent = ''; return; }
  const names = ['sl1', 'sl2', 'px1', 'py1', 'pa1', 'px2', 'py2', 'pa2'].filter((n) => line.includes(n + '='));
  $('figures').textContent = `dp=${f.dp.toFixed(6)}  ` + names.map((n) => `${n}=${field(n)}`).join('  ');
}

let marked_lines = [];
function mark_lines(k) {
  for (const span of marked_lines) span.classList.remove('marked');
  marked_lines = [];
  const spans = $('transcript').children;
  let first = null;
  for (let i = 0; i < store.lines.length && store.lines[i] !== ''; i++)
    if (store.line_picture[i] === k && spans[i]) {
      spans[i].classList.add('marked');
      marked_lines.push(spans[i]);
      first = first || spans[i];
    }
  if (first && !view.follow) {
    const pane = $('transcript');
    const top = first.offsetTop - pane.offsetTop;
    if (top < pane.scrollTop || top > pane.scrollTop + pane.clientHeight - 20)
      pane.scrollTop = top - pane.clientHeight / 2;
  }
}

// ---- the address ----

// The address of what the page shows: the run's settings as the address
// already holds them, the picture shown (once the run has ended, or the user
// chose one) and the views switched on.
function address_now() {
  const here = new URLSearchParams(location.search);
  if (store.exited || !view.follow) here.set('picture', String(shown_index() + 1));
  else here.delete('picture');
  for (const [name, box] of [['overlay', 'show-overlay'], ['world', 'show-world']])
    if ($(box).checked) here.set(name, '1'); else here.delete(name);
  return '?' + here.toString();
}

let address_timer = 0;
function keep_address() {
  if (address_timer || view.failed || view.pending) return;
  address_timer = setTimeout(() => {
    address_timer = 0;
    if (view.failed || view.pending || count() === 0) return;
    const next = address_now();
    if (next !== location.search) history.replaceState(null, '', next);
  }, 250);
}

// ---- one frame ----

let frame = 0;
function schedule() { if (!frame) frame = requestAnimationFrame(render); }
// A switch between the light and dark themes draws the plot again in its
// ink; a new size or pixel ratio (a turned phone, a zoom) draws the canvases
// again at their new pixels.
function redraw() { view.drawn = -1; schedule(); }
matchMedia('(prefers-color-scheme: dark)').addEventListener('change', redraw);
window.addEventListener('resize', redraw);

function render() {
  frame = 0;
  if (!store.palette || count() === 0) return;
  if (view.wanted !== null && view.wanted < count() && (store.exited || view.wanted < count() - 1)) {
    view.shown = view.wanted;
    view.follow = false;
    view.wanted = null;
  }
  const k = shown_index();
  if (k !== view.drawn || (k === count() - 1 && store.used !== view.drawn_used)) {
    draw_picture(k);
    view.drawn = k;
    view.drawn_used = store.used;
  }
  const slider = $('slider');
  slider.max = String(count());
  slider.value = String(k + 1);
  slider.setAttribute('aria-valuetext', `picture ${k + 1} of ${count()}`);
  $('shown').textContent = `picture ${k + 1} of ${count()}: ${what_picture(k)}`;
  describe(k);
  $('play').textContent = view.playing ? 'pause' : 'play';
  $('save').disabled = false;
  root.dataset.picture = String(k + 1);
  draw_figures(k);
  draw_plot(k);
  draw_overlay(k);
  draw_world(k);
  mark_lines(k);
  place_handles();
  keep_address();
  document.dispatchEvent(new CustomEvent('shown', { detail: k }));  // for the run beside
  // Done once the program has ended and its final picture (or the one the
  // user went to) is what the page shows.
  if (store.exited && !store.stopped && !view.worker && root.dataset.state === 'running') {
    set_state(store.status === 0 ? 'done' : 'error', store.status);
    if (store.status !== 0) fail(`the program ended with status ${store.status}`);
  }
}

// What a screen reader hears of the picture and the plot, kept up to date:
// the shown picture and its figures, the costs' range and the marked
// iteration; and the costs as a table, each iteration a row.
function describe(k) {
  const c = costs(), shown = c[k];
  const figures = shown ? `; sl1=${shown[0].toFixed(6)} sl2=${shown[1].toFixed(6)}` : '';
  $('view').setAttribute('aria-label', `picture ${k + 1} of ${count()}: ${what_picture(k)}${figures}` +
                         ' (keys: Home, Left, Right, End, Space, O, W)');
  const finite = c.flat().filter(isFinite);
  const range = finite.length ? `, from ${Math.min(...finite).toFixed(2)} to ${Math.max(...finite).toFixed(2)}` : '';
  $('plot').setAttribute('aria-label', `the players' costs sl1 and sl2 over ${c.length} iterations${range}; ` +
                         `iteration ${k} marked; a click shows that picture`);
  const body = $('costs-table').querySelector('tbody');
  for (let i = body.rows.length; i < c.length; i++) {
    const row = body.insertRow();
    for (const v of [String(i), c[i][0].toFixed(6), c[i][1].toFixed(6)]) row.insertCell().textContent = v;
  }
}

// ---- playing ----

function play_step_ms() { return 1000 / (+$('speed').value || 10); }

function stop_playing() {
  if (view.playing) { clearTimeout(view.playing); view.playing = null; schedule(); }
}

function play_or_pause() {
  if (view.playing) { stop_playing(); return; }
  let k = shown_index();
  if (k === count() - 1) k = 0;  // from the first, as the window does on the final picture
  show(k);
  const step = () => {
    if (view.shown >= count() - 1) { stop_playing(); return; }
    show(view.shown + 1);
    view.playing = setTimeout(step, play_step_ms());
  };
  view.playing = setTimeout(step, play_step_ms());
  schedule();
}

// ---- keys and controls ----

const moves = {
  Home: () => show(0),
  ArrowLeft: () => show(shown_index() - 1),
  ArrowRight: () => show(shown_index() + 1),
  End: () => show(count() - 1),
};
const switches = { o: 'show-overlay', w: 'show-world' };

function toggle(id) { const box = $(id); box.checked = !box.checked; box.dispatchEvent(new Event('change')); }

// The picture's keys act where the picture is focused (or its slider);
// elsewhere, and with Alt, Ctrl, Meta or Shift, they are the browser's.
document.addEventListener('keydown', (e) => {
  if (e.altKey || e.ctrlKey || e.metaKey || e.shiftKey || view.failed) return;
  const t = e.target;
  if (t.type === 'checkbox' && e.key === 'Enter') { e.preventDefault(); t.click(); return; }
  if (t !== $('view') && t !== $('slider')) return;
  if (e.key === ' ') { e.preventDefault(); play_or_pause(); return; }
  if (moves[e.key]) { e.preventDefault(); stop_playing(); moves[e.key](); return; }
  if (switches[e.key.toLowerCase()]) { e.preventDefault(); toggle(switches[e.key.toLowerCase()]); }
});
$('first').onclick = () => { stop_playing(); moves.Home(); };
$('previous').onclick = () => { stop_playing(); moves.ArrowLeft(); };
$('next').onclick = () => { stop_playing(); moves.ArrowRight(); };
$('last').onclick = () => { stop_playing(); moves.End(); };
$('play').onclick = play_or_pause;
$('slider').oninput = (e) => { stop_playing(); show(+e.target.value - 1); };
for (const id of ['show-overlay', 'show-world', 'compare', 'log-scale']) $(id).onchange = schedule;
$('compare-with').oninput = schedule;
$('plot').onmousemove = (e) => {
  const i = plot_point_under(e), c = costs()[i];
  $('plot-value').textContent = c ? `iteration ${i}: sl1=${c[0].toFixed(6)} sl2=${c[1].toFixed(6)}` : '';
};
$('plot').onmouseleave = () => { $('plot-value').textContent = ''; };
// A picture chosen from the plot or the transcript, brought into view where
// it lies off the screen (on a phone, far above them), so that the change is
// seen.
function show_from_afar(k) {
  stop_playing();
  show(k);
  const r = $('view').getBoundingClientRect();
  if (r.bottom <= 0 || r.top >= innerHeight) $('view').scrollIntoView({ block: 'nearest' });
}
$('plot').onclick = (e) => { const i = plot_point_under(e); if (i >= 0) show_from_afar(i); };
$('transcript').onclick = (e) => {
  const i = [...$('transcript').children].indexOf(e.target), end = store.lines.indexOf('');
  if (i < 0 || (end >= 0 && i >= end)) return;  // the result block has no picture of its own
  show_from_afar(store.line_picture[i]);
};

// A file the browser saves, from a blob.
function download(blob, name) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}
$('save').onclick = () => {
  const name = `${program}-${String(shown_index() + 1).padStart(3, '0')}.png`;
  $('picture').toBlob((blob) => download(blob, name), 'image/png');
};
$('save-transcript').onclick = () => {
  download(new Blob([store.lines.map((l) => l + '\n').join('')], { type: 'text/plain' }), `${program}.txt`);
};

// ---- the run's state ----

function set_state(state, status) {
  root.dataset.state = state;
  if (status !== undefined) root.dataset.status = String(status);
  const words = { running: 'running…', done: 'done: status ' + status, error: 'error',
                  stopped: `stopped after ${count()} pictures` };
  $('status').textContent = program && programs.includes(program) ? `${program}: ${words[state]}` : words[state];
  $('stop').disabled = state !== 'running' || !view.worker;
  $('go-on').disabled = state !== 'stopped';
}

// The user stops the run: the program ends at once, and its pictures and
// lines so far stay to be looked at and saved.
function stop_run() {
  if (!view.worker || root.dataset.state !== 'running') return;
  view.worker.terminate();
  view.worker = null;
  view.pending = null;  // a run stopped before its first line leaves the one before shown
  store.exited = true;
  store.stopped = true;
  if (view.follow) view.shown = count() - 1;
  view.follow = false;
  set_state('stopped');
  schedule();
}
$('stop').onclick = stop_run;

// Go on after a stop: the same run again, the lines and pictures it had
// kept as they are, the rest added as they come.
function go_on() {
  if (root.dataset.state !== 'stopped') return;
  store.exited = false;
  store.stopped = false;
  store.replay = store.lines.length;
  store.replayed = 0;
  view.follow = view.shown === count() - 1;
  run(settings_of(new URLSearchParams(location.search)), store);
}
$('go-on').onclick = go_on;

// Something keeps the program from running, or stopped it: said at the top,
// in data-error, and the controls that need a run are switched off.
function fail(message) {
  if (view.failed) return;
  view.failed = true;
  stop_playing();
  say_failure(message);
  set_state('error', root.dataset.status === undefined ? undefined : +root.dataset.status);
  for (const id of [...picture_controls, 'save', 'save-transcript']) $(id).disabled = true;
}
// The controls that go through a run's pictures.
const picture_controls = ['first', 'previous', 'play', 'next', 'last', 'slider'];

function say_failure(message) {
  $('alert').textContent = message;
  root.dataset.error = message;
}

// Before each run: what the last one failed or was refused for is taken
// back (its controls come on again with the new run's first line).
function clear_failure() {
  for (const why of document.querySelectorAll('.field-error')) why.remove();
  for (const field of document.querySelectorAll('#settings [aria-invalid]')) {
    field.removeAttribute('aria-invalid');
    field.removeAttribute('aria-describedby');
  }
  $('alert').textContent = '';
  delete root.dataset.error;
  view.failed = false;
}

function problem(text) { $('problem').textContent += text + '\n'; }

// A line the program said, in the page's words: the setting's name as the
// panel shows it (tmax, not --tmax), without the program's own name.
function page_words(line) { return line.replace(/^pursuit: /, '').replace(/--([a-z0-9]+)/g, '$1'); }

// A console line at the end of a transcript's pane, one span a line.
function append_line(pane, line) {
  const span = document.createElement('span');
  span.textContent = line + '\n';
  pane.append(span);
}

// A setting the program refused, from the lines it said why in: the reason in
// the page's words (the setting's name as the panel shows it, not as an
// option), at the top and beside the setting's field, which is marked
// invalid; the settings panel still holds what was asked for, to be mended.
// The last run the program made stays on screen, to go through as before.
function refused(lines) {
  const said = lines.map((l) => l.replace(/^pursuit: /, '')).join(' ').trim();
  const named = /--([a-z0-9]+)/.exec(said) || /^([a-z0-9]+) /.exec(said);
  const name = named && setting_names.includes(named[1]) ? named[1] : null;
  const words = page_words(said)
                    .replace(/^(\w+) is not a number: ''$/, '$1 is empty: it takes a number');
  const field = name && $('set-' + name);
  if (field) {
    field.setAttribute('aria-invalid', 'true');
    const why = document.createElement('span');
    why.className = 'field-error';
    why.id = `set-${name}-why`;
    why.textContent = words;
    field.setAttribute('aria-describedby', why.id);
    field.closest('label').after(why);
  }
  if (count() === 0) { fail(`Not run: ${words}.`); return; }
  say_failure(`Not run: ${words}. The run before is still shown.`);
  set_state('error');
}

// Why the page cannot run a program here, or null.
function cannot_run() {
  if (location.protocol === 'file:')
    return 'This page must be served over http: a browser starts no Web Worker from a file:// ' +
           'address. Run tools/web, or serve this folder with any web server ' +
           '(for example python3 -m http.server), and open its address.';
  if (typeof Worker !== 'function') return 'This browser runs no Web Workers, which the page needs.';
  if (typeof WebAssembly !== 'object') return 'This browser runs no WebAssembly, which the programs need.';
  return null;
}

// ---- runs ----

// Starts the program with the settings given (by their names; those not
// given are its own), cancelling the run in progress: the newest run wins.
// The run shown stays on screen until the new one prints its first line, so
// that settings the program refuses leave the last good run to look at.
// pending is the store the run fills: a new one, or the one shown for a run
// that goes on after a stop.
function run(settings, pending = new_store()) {
  if (view.worker) view.worker.terminate();
  view.worker = null;
  clear_failure();
  view.pending = pending === store ? null : pending;
  let worker;
  try {
    worker = new Worker('worker.js');
    worker.postMessage({ program, ...settings });
  } catch (e) {
    fail('The program could not start: ' + e.message);
    return;
  }
  view.worker = worker;
  set_state('running');
  worker.onmessage = ({ data }) => receive(worker, pending, data);
  worker.onerror = (e) => {
    e.preventDefault();
    if (worker !== view.worker) return;  // cancelled, or stopped, while it loaded
    fail('The program could not start: ' + (e.message || 'worker.js could not be loaded'));
  };
}

// The new run takes the screen: its store, an empty transcript and table,
// the view following its pictures (or going to the one the address asks).
function adopt(s) {
  store = s;
  view.pending = null;
  stop_playing();
  marked_lines = [];
  $('transcript').textContent = '';
  $('costs-table').querySelector('tbody').textContent = '';
  $('problem').textContent = '';
  Object.assign(view, { shown: -1, follow: true, drawn: -1, drawn_used: -1 });
  for (const id of picture_controls) $(id).disabled = false;
}

// One message of a run's worker, into that run's store s. A run that goes
// on after a stop says again the s.replay lines s has (the search is the
// same each time): they are passed over, s.replayed counting them.
function receive(worker, s, data) {
  if (worker !== view.worker) return;  // a run cancelled or stopped, its messages on their way
  if (data.kind === 'palette and scale') keep_palette_and_scale(s, data);
  if (s.replayed < s.replay && (data.kind === 'line' || data.kind === 'error line')) {
    if (data.kind === 'line') s.replayed++;
    return;
  }
  if (data.kind === 'line') {
    if (s !== store) adopt(s);
    keep(store, data);
    store.lines.push(data.line);
    store.line_picture.push(count() - 1);
    append_line($('transcript'), data.line);
    $('save-transcript').disabled = view.failed;
    schedule();
    if (window.page_test_stop_at_line === store.lines.length) stop_run();  // a test's hook
  }
  if (data.kind === 'error line') s.errors.push(data.line);
  if (data.kind === 'exit' && window.page_test_hold_end) {  // a test's hook: the end waits
    window.page_test_release_end = () => {
      window.page_test_hold_end = false;
      receive(worker, s, data);
    };
    return;
  }
  if (data.kind === 'exit') {
    view.worker = null;
    $('stop').disabled = true;
    s.exited = true;
    s.status = data.status;
    if (s !== store && data.status === 2) {  // refused before its first line
      view.pending = null;
      refused(s.errors);
      return;
    }
    if (s !== store) adopt(s);
    if (view.follow) view.shown = count() - 1;  // the user's own picture stays
    view.follow = false;
    if (count() === 0) set_state(data.status === 0 ? 'done' : 'error', data.status);
    for (const line of store.errors) problem(line);
    schedule();
  }
  if (data.kind === 'abort') fail('The program stopped: ' + data.what);
}

function start() {
  for (const a of document.querySelectorAll('#picker a'))
    if (a.textContent === program) a.setAttribute('aria-current', 'page');
  if (program === null) return;  // idle: pick a program
  if (!programs.includes(program)) {
    set_state('error');
    fail(`There is no program named ${program}: pick chauffeur, gridsweep or planesweep.`);
    return;
  }
  document.title = program + ': the search, in a browser';
  if (embedded) {
    root.dataset.embed = '1';
    const whole = new URLSearchParams(location.search);
    whole.delete('embed');
    $('full-page').href = '?' + whole.toString();
    $('full-page').target = '_blank';
    $('full-page').hidden = false;
  }
  make_sliders();
  fill_panel(address);
  window.addEventListener('pageshow', () => fill_panel(new URLSearchParams(location.search)));
  const picture = parseInt(address.get('picture'), 10);
  if (picture >= 1) view.wanted = picture - 1;
  $('show-overlay').checked = address.get('overlay') === '1';
  $('show-world').checked = address.get('world') === '1';
  set_state('running');
  const why = cannot_run();
  if (why) { fail(why); return; }
  run(settings_of(address));
  $('view').focus({ preventScroll: true });
}

// Once every script of the page has run (the panel's and the sweep's too).
document.addEventListener('DOMContentLoaded', start);

// Once loaded, the page works offline: sw.js keeps its files.
if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol))
  navigator.serviceWorker.register('sw.js').catch(() => {});
