// The page: starts the program the address names (?program=NAME, with the
// settings it gives, if any: rho, start, tmax, dpmin, nmax) in a Web Worker
// and shows what it hands over. The picture canvas holds the
// program's own 640 x 480 pixels (CSS scales it); every picture the search
// drew stays, for the slider and the keys; the players' costs are plotted
// from the console lines; the transcript is exactly the program's standard
// output. The root element's data-state says running, done or error, and
// data-status the program's exit status once it ended.
'use strict';

const programs = ['chauffeur', 'gridsweep', 'planesweep'];
const width = 640, height = 480;
const play_step_ms = 100;  // Space plays ten pictures a second, as the window does

const root = document.documentElement;
const $ = (id) => document.getElementById(id);

const store = {
  palette: null,
  entries: new Uint32Array(1 << 16),
  used: 0,       // entries kept so far
  starts: [],    // where each picture's entries begin
  lines: [],     // the console lines, as printed
  done: false,
};

const view = { shown: -1, follow: true, playing: null, drawn: -1, drawn_used: -1 };

function keep(entries, starts) {
  if (store.used + entries.length > store.entries.length) {
    let size = store.entries.length;
    while (size < store.used + entries.length) size *= 2;
    const bigger = new Uint32Array(size);
    bigger.set(store.entries.subarray(0, store.used));
    store.entries = bigger;
  }
  store.entries.set(entries, store.used);
  store.used += entries.length;
  store.starts.push(...starts);
}

function count() { return store.starts.length; }

// Picture k's entries: from its start to the next picture's, or to the end.
function range(k) {
  const end = k + 1 < count() ? store.starts[k + 1] : store.used;
  return [store.starts[k], end];
}

function rgb_of(color) { return store.palette[color & 15]; }

function draw_picture(k) {
  const ctx = $('picture').getContext('2d');
  const image = ctx.createImageData(width, height);
  const px = new Uint32Array(image.data.buffer);
  const as_abgr = (rgb) => 0xFF000000 | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >>> 16 & 0xFF);
  px.fill(as_abgr(rgb_of(0)));
  const [from, to] = range(k);
  for (let i = from; i < to; i++) {
    const e = store.entries[i];
    px[e >>> 4] = as_abgr(rgb_of(e));
  }
  ctx.putImageData(image, 0, 0);
}

// What picture k is: the start point, the head of an iteration, the final.
function what_picture(k) {
  if (k === 0) return 'the start point';
  if (k === count() - 1 && store.done) return 'the final picture';
  if (k === count() - 1) return 'being drawn: head of iteration ' + k;
  return 'the head of iteration ' + k;
}

function shown_index() { return view.follow || view.shown < 0 ? count() - 1 : view.shown; }

function show(k) {
  if (count() === 0) return;
  k = Math.max(0, Math.min(count() - 1, k));
  view.shown = k;
  view.follow = store.done ? false : k === count() - 1;
  schedule();
}

// The players' costs, sl1 and sl2, from each line that prints them, up to
// the result block.
function costs() {
  const points = [];
  for (const line of store.lines) {
    if (line === '') break;  // the result block follows
    const m = /sl1=(-?[\d.]+|-?nan|-?inf) sl2=(-?[\d.]+|-?nan|-?inf)/.exec(line);
    if (m) points.push([parseFloat(m[1]), parseFloat(m[2])]);
  }
  return points;
}

function draw_plot(marked) {
  const canvas = $('plot');
  const ctx = canvas.getContext('2d');
  const W = canvas.width, H = canvas.height;
  const left = 62, right = 14, top = 26, bottom = 40;
  ctx.clearRect(0, 0, W, H);
  ctx.font = '12px system-ui, sans-serif';
  const points = costs().filter(([a, b]) => isFinite(a) && isFinite(b));
  ctx.fillStyle = '#222';
  ctx.fillText("The players' costs", left, 16);
  if (points.length === 0) return;
  let lo = Math.min(...points.map(([a, b]) => Math.min(a, b)));
  let hi = Math.max(...points.map(([a, b]) => Math.max(a, b)));
  if (hi === lo) { hi += 1; lo -= 1; }
  const n = Math.max(points.length - 1, 1);
  const x_of = (i) => left + (W - left - right) * i / n;
  const y_of = (v) => top + (H - top - bottom) * (hi - v) / (hi - lo);
  // Axes, ticks and labels.
  ctx.strokeStyle = '#999';
  ctx.beginPath();
  ctx.moveTo(left, top); ctx.lineTo(left, H - bottom); ctx.lineTo(W - right, H - bottom);
  ctx.stroke();
  ctx.fillStyle = '#444';
  ctx.textAlign = 'right';
  for (let t = 0; t <= 4; t++) {
    const v = lo + (hi - lo) * t / 4;
    ctx.fillText(v.toFixed(1), left - 6, y_of(v) + 4);
  }
  ctx.textAlign = 'center';
  for (let t = 0; t <= 4; t++) {
    const i = Math.round(n * t / 4);
    ctx.fillText(String(i), x_of(i), H - bottom + 16);
  }
  ctx.fillText('iteration (0: the start point)', left + (W - left - right) / 2, H - 6);
  ctx.save();
  ctx.translate(14, top + (H - top - bottom) / 2);
  ctx.rotate(-Math.PI / 2);
  ctx.fillText('cost', 0, 0);
  ctx.restore();
  // The two curves, and the legend.
  const curves = [[0, '#e06060', 'sl1, the pursuer'], [1, '#707070', 'sl2, the evader']];
  for (const [which, color, name] of curves) {
    ctx.strokeStyle = color;
    ctx.lineWidth = 1.5;
    ctx.beginPath();
    points.forEach((p, i) => (i ? ctx.lineTo(x_of(i), y_of(p[which])) : ctx.moveTo(x_of(i), y_of(p[which]))));
    ctx.stroke();
  }
  ctx.textAlign = 'left';
  curves.forEach(([, color, name], j) => {
    const x = W - right - 250 + 130 * j, y = 16;
    ctx.fillStyle = color;
    ctx.fillRect(x, y - 5, 14, 3);
    ctx.fillStyle = '#222';
    ctx.fillText(name, x + 20, y);
  });
  // The shown picture.
  if (marked >= 0) {
    const i = Math.min(marked, points.length - 1);
    ctx.strokeStyle = '#36c';
    ctx.setLineDash([4, 3]);
    ctx.beginPath();
    ctx.moveTo(x_of(i), top); ctx.lineTo(x_of(i), H - bottom);
    ctx.stroke();
    ctx.setLineDash([]);
  }
}

// Over the picture, when asked: the world's axes and scale (25 pixels a unit,
// the origin at pixel (350, 350)), the legend, and each path's start and end.
function draw_overlay(k) {
  const canvas = $('overlay');
  canvas.hidden = !$('show-overlay').checked;
  if (canvas.hidden) return;
  const ctx = canvas.getContext('2d');
  ctx.clearRect(0, 0, width, height);
  ctx.strokeStyle = 'rgba(120, 170, 255, 0.7)';
  ctx.fillStyle = 'rgba(160, 200, 255, 0.9)';
  ctx.font = '11px system-ui, sans-serif';
  ctx.beginPath();
  ctx.moveTo(0, 350.5); ctx.lineTo(width, 350.5);
  ctx.moveTo(350.5, 0); ctx.lineTo(350.5, height);
  ctx.stroke();
  for (let u = -12; u <= 12; u += 2) {
    const c = 350 + 25 * u, r = 350 - 25 * u;
    if (c >= 0 && c < width) { ctx.fillRect(c, 347, 1, 7); if (u) ctx.fillText(String(u), c - 5, 366); }
    if (r >= 0 && r < height) { ctx.fillRect(347, r, 7, 1); if (u) ctx.fillText(String(u), 356, r + 4); }
  }
  ctx.fillText('x', width - 12, 344);
  ctx.fillText('y', 356, 12);
  // Starts (circles) and ends (squares): each colour's first and last pixel.
  const [from, to] = range(k);
  const ends = {};
  for (let i = from; i < to; i++) {
    const e = store.entries[i], c = e & 15;
    if (!ends[c]) ends[c] = [e >>> 4, e >>> 4];
    ends[c][1] = e >>> 4;
  }
  for (const c in ends) {
    const rgb = rgb_of(+c), color = '#' + rgb.toString(16).padStart(6, '0');
    ctx.strokeStyle = color;
    const [s, e] = ends[c];
    ctx.beginPath();
    ctx.arc(s % width + 0.5, Math.floor(s / width) + 0.5, 5, 0, 2 * Math.PI);
    ctx.stroke();
    ctx.strokeRect(e % width - 4.5, Math.floor(e / width) - 4.5, 10, 10);
  }
  ctx.fillStyle = 'rgba(0, 0, 0, 0.6)';
  ctx.fillRect(8, 8, 180, 58);
  const legend = [['#ff8080', 'pursuer'], ['#808080', 'evader']];
  legend.forEach(([color, name], j) => {
    ctx.fillStyle = color;
    ctx.fillRect(16, 18 + 16 * j, 14, 3);
    ctx.fillText(name, 36, 22 + 16 * j);
  });
  ctx.fillStyle = '#ddd';
  ctx.fillText('o start   \u25A1 end   25 px = 1', 16, 58);
}

let frame = 0;
function schedule() { if (!frame) frame = requestAnimationFrame(render); }

function render() {
  frame = 0;
  if (!store.palette || count() === 0) return;
  const k = shown_index();
  if (k !== view.drawn || (k === count() - 1 && store.used !== view.drawn_used)) {
    draw_picture(k);
    view.drawn = k;
    view.drawn_used = store.used;
  }
  const slider = $('slider');
  slider.max = String(count());
  slider.value = String(k + 1);
  $('shown').textContent = `picture ${k + 1} of ${count()}: ${what_picture(k)}`;
  $('play').textContent = view.playing ? 'pause' : 'play';
  draw_plot(k);
  draw_overlay(k);
  $('save').download = `${program}-${String(k + 1).padStart(3, '0')}.png`;
}

function play_or_pause() {
  if (view.playing) {
    clearInterval(view.playing);
    view.playing = null;
    schedule();
    return;
  }
  let k = shown_index();
  if (k === count() - 1) k = 0;  // from the first, as the window does on the final picture
  show(k);
  view.playing = setInterval(() => {
    if (view.shown >= count() - 1) { play_or_pause(); return; }
    show(view.shown + 1);
  }, play_step_ms);
  schedule();
}

function stop_playing() {
  if (view.playing) { clearInterval(view.playing); view.playing = null; }
}

const keys = {
  Home: () => show(0),
  ArrowLeft: () => show(shown_index() - 1),
  ArrowRight: () => show(shown_index() + 1),
  End: () => show(count() - 1),
};

document.addEventListener('keydown', (e) => {
  if (e.target.tagName === 'INPUT' && e.target.type !== 'range' && e.target.type !== 'checkbox') return;
  if (e.key === ' ') { e.preventDefault(); play_or_pause(); return; }
  if (keys[e.key]) { e.preventDefault(); stop_playing(); keys[e.key](); }
});
$('first').onclick = () => { stop_playing(); keys.Home(); };
$('previous').onclick = () => { stop_playing(); keys.ArrowLeft(); };
$('next').onclick = () => { stop_playing(); keys.ArrowRight(); };
$('last').onclick = () => { stop_playing(); keys.End(); };
$('play').onclick = play_or_pause;
$('slider').oninput = (e) => { stop_playing(); show(+e.target.value - 1); };
$('show-overlay').onchange = schedule;
$('save').onclick = () => { $('save').href = $('picture').toDataURL('image/png'); };

function set_state(state, status) {
  root.dataset.state = state;
  if (status !== undefined) root.dataset.status = String(status);
  const words = { running: 'running…', done: 'done: status ' + status, error: 'error' };
  $('status').textContent = `${program}: ${words[state]}`;
}

function problem(text) {
  $('problem').textContent += text + '\n';
}

const program = new URLSearchParams(location.search).get('program');
for (const a of document.querySelectorAll('#picker a'))
  a.classList.toggle('current', a.textContent === program);

if (programs.includes(program)) {
  document.title = program + ': the search, in a browser';
  set_state('running');
  const address = new URLSearchParams({ program });
  const here = new URLSearchParams(location.search);
  for (const name of ['rho', 'start', 'tmax', 'dpmin', 'nmax'])
    if (here.has(name)) address.set(name, here.get(name));
  const worker = new Worker('worker.js?' + address);
  const transcript = $('transcript');
  worker.onmessage = ({ data }) => {
    if (data.kind === 'palette') store.palette = data.palette;
    if (data.kind === 'line') {
      keep(data.entries, data.starts);
      store.lines.push(data.line);
      transcript.textContent += data.line + '\n';
      schedule();
    }
    if (data.kind === 'error line') problem(data.line);
    if (data.kind === 'exit') {
      store.done = true;
      view.follow = false;
      view.shown = count() - 1;
      set_state(data.status === 0 ? 'done' : 'error', data.status);
      schedule();
    }
    if (data.kind === 'abort') {
      problem('the program stopped: ' + data.what);
      set_state('error');
    }
  };
  worker.onerror = (e) => {
    problem('the program could not run: ' + e.message);
    set_state('error');
  };
}
