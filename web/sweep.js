// The sweep view. A sweep steps one setting (or two, a map) over a range:
// each point runs `pursuit sweep PROGRAM --vary NAME=V:V:1 ...` in a worker
// of its own, as many at a time as the machine has cores, with the settings
// panel's settings (panel.js), and its final costs are drawn as they arrive.
// Its CSV row is the one `pursuit sweep` writes for that point of the whole
// grid, so the rows together are that sweep's CSV, saved byte for byte. A
// point the program refuses is marked and the others go on. The sweep is
// kept in the address (sweep=NAME:FROM:TO:COUNT, sweep2= for a map's second
// setting) and runs again from it. The root element's data-sweep says
// running, done, stopped or error.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const root = document.documentElement;
  const names = setting_names, lists = setting_lists, own = own_settings;
  const max_points = 10000;
  const here = new URLSearchParams(location.search);
  const program = here.get('program');
  if (!own[program]) {
    $('settings').hidden = true;
    $('sweep').hidden = true;
    return;
  }
  for (const id of ['vary', 'vary2']) {
    for (const n of varied_names) {
      // The page sweeps every number but the iteration limit, and pa2 only
      // where the program's costates hold it.
      if (n === 'nmax' || (n === 'pa2' && program === 'planesweep')) continue;
      $(id).add(new Option(n, n));
    }
  }
  $('vary2').add(new Option('(none)', ''), 0);
  $('vary2').value = '';
  const chosen = chosen_settings;

  // Value i of a range: the float nearest from + i (to - from) / (count - 1).
  function values(from, to, count) {
    const out = [];
    for (let i = 0; i < count; i++)
      out.push(Math.fround(count === 1 ? from : from + i * (to - from) / (count - 1)));
    return out;
  }

  // The settings of a point's run: the panel's, with the varied ones set.
  function point_settings(varied) {
    const s = { ...own[program], ...chosen() };
    for (const [name, v] of varied) set_item(s, name, String(v));
    return s;
  }

  const sweep = { axes: [], results: [], running: 0, queue: [], done: 0, refused: 0, total: 0,
                  workers: [], header: '' };  // queue: the points still to start
  window.sweep_results = sweep.results;  // for a script or a test

  // Point i's settings, the first axis varying slowest, as in pursuit sweep.
  function varied_at(i) {
    const n2 = sweep.axes[1] ? sweep.axes[1].values.length : 1;
    const varied = [[sweep.axes[0].name, sweep.axes[0].values[Math.floor(i / n2)]]];
    if (sweep.axes[1]) varied.push([sweep.axes[1].name, sweep.axes[1].values[i % n2]]);
    return varied;
  }

  function run_point(i) {
    const varied = varied_at(i);
    const worker = new Worker('worker.js');
    // Each varied value as a range of one: the float itself, the same value
    // the whole grid gives that point.
    worker.postMessage({ program, mode: 'point', ...chosen(),
                         vary: varied.map(([n, v]) => `${n}=${v}:${v}:1`) });
    sweep.workers.push(worker);
    const lines = [];
    let problem = '';
    worker.onmessage = ({ data }) => {
      if (root.dataset.sweep !== 'running') return;  // stopped while on its way
      if (data.kind === 'line') lines.push(data.line.replace(/\r$/, ''));
      if (data.kind === 'error line') problem += page_words(data.line) + ' ';
      if (data.kind === 'abort') { fail('a point could not be run: ' + data.what); return; }
      if (data.kind !== 'exit') return;
      worker.terminate();
      const values = varied.map(([, v]) => v);
      if (data.status === 0 && lines.length === 2) {
        sweep.header = lines[0];
        const columns = lines[0].split(','), fields = lines[1].split(',');
        const column = (name) => Math.fround(parseFloat(fields[columns.indexOf(name)]));
        sweep.results[i] = { values, sl1: column('sl1'), sl2: column('sl2'), row: lines[1] };
      } else {
        sweep.results[i] = { values, refused: problem.trim() || `status ${data.status}` };
        sweep.refused++;
      }
      sweep.running--;
      sweep.done++;
      $('sweep-progress').textContent = `${sweep.done} of ${sweep.total} points`;
      $('sweep-save').disabled = !sweep.header;
      schedule_plot();
      if (sweep.done === sweep.total) finish_all();
      else if (window.page_test_sweep_stop_at === sweep.done) $('sweep-stop').click();  // a test's hook
      else start_points();
    };
    worker.onerror = (e) => {
      if (root.dataset.sweep !== 'running') return;  // one ended by stop while it loaded
      fail('a point could not be run: ' + (e.message || 'no worker'));
    };
  }

  function start_points() {
    const cores = navigator.hardwareConcurrency || 4;
    while (sweep.running < cores && sweep.queue.length > 0) {
      sweep.running++;
      run_point(sweep.queue.shift());
    }
  }

  // The sweep's end, said once (the status is a live region: it speaks at the
  // start and at the end, not at every point).
  function finish_all() {
    const found = sweep.total - sweep.refused;
    const first = sweep.results.find((r) => r && r.refused);
    if (found === 0) {
      say(`the sweep found nothing: ${first.refused}`);
      finish('error');
      return;
    }
    say(`done: ${sweep.total} points` +
        (sweep.refused ? `, ${sweep.refused} refused (${first.refused})` : ''));
    finish('done');
  }

  function say(text) { $('sweep-status').textContent = text; }

  function finish(state) {
    root.dataset.sweep = state;
    if (state !== 'error') tabulate();
    $('sweep-run').disabled = false;
    $('sweep-stop').disabled = true;
    $('sweep-go-on').disabled = state !== 'stopped';
  }

  // The user stops the sweep: its searches end at once; the points done stay.
  $('sweep-stop').onclick = () => {
    if (root.dataset.sweep !== 'running') return;
    for (const w of sweep.workers) w.terminate();
    sweep.workers = [];
    sweep.queue = [];
    sweep.running = 0;
    say(`stopped: ${sweep.done} of ${sweep.total} points`);
    finish('stopped');
  };

  // Go on after a stop: the points not yet found, in grid order.
  $('sweep-go-on').onclick = () => {
    if (root.dataset.sweep !== 'stopped') return;
    for (let i = 0; i < sweep.total; i++) if (!sweep.results[i]) sweep.queue.push(i);
    going();
  };

  function fail(why) {
    for (const w of sweep.workers) w.terminate();
    sweep.queue = [];
    say('the sweep stopped: ' + why.trim());
    finish('error');
  }

  // An axis from its form fields (suffix '' or '2'), or null for none. The
  // count is checked before any value is made: a count of a billion is
  // refused, not a billion values.
  function axis_of(suffix) {
    const name = $('vary' + suffix).value;
    if (!name) return null;
    const from = Number($('from' + suffix).value), to = Number($('to' + suffix).value);
    const count = Number($('count' + suffix).value);
    if (!isFinite(from) || !isFinite(to) || !Number.isInteger(count) || count < 1)
      throw new Error(`${name}: from and to are numbers, count a whole number, at least 1`);
    if (count > max_points) throw new Error(`more than ${max_points} points`);
    return { name, from, to, count, values: values(from, to, count) };
  }

  // A sweep as the address keeps it: NAME:FROM:TO:COUNT.
  const axis_text = (a) => `${a.name}:${a.from}:${a.to}:${a.count}`;

  function begin() {
    try {
      sweep.axes = [axis_of(''), axis_of('2')].filter(Boolean);
      if (sweep.axes.length === 2 && sweep.axes[0].name === sweep.axes[1].name)
        throw new Error('the two settings must differ');
      sweep.total = sweep.axes.reduce((n, a) => n * a.count, 1);
      if (sweep.total > max_points) throw new Error(`more than ${max_points} points`);
    } catch (err) {
      sweep.axes = [];
      say(err.message);
      root.dataset.sweep = 'error';
      schedule_plot();
      return;
    }
    for (const w of sweep.workers) w.terminate();
    sweep.workers = [];
    sweep.results.length = 0;
    sweep.header = '';
    sweep.running = 0;
    sweep.queue = [...Array(sweep.total).keys()];
    sweep.done = 0;
    sweep.refused = 0;
    keep_in_address();
    $('sweep-save').disabled = true;
    going();
  }

  function going() {
    root.dataset.sweep = 'running';
    $('sweep-run').disabled = true;
    $('sweep-stop').disabled = false;
    $('sweep-go-on').disabled = true;
    say(`sweeping ${sweep.total} points`);
    $('sweep-progress').textContent = `${sweep.done} of ${sweep.total} points`;
    schedule_plot();
    start_points();
  }

  function keep_in_address() {
    const at = new URLSearchParams(location.search);
    at.set('sweep', axis_text(sweep.axes[0]));
    if (sweep.axes[1]) at.set('sweep2', axis_text(sweep.axes[1])); else at.delete('sweep2');
    history.replaceState(null, '', '?' + at.toString());
  }

  $('sweep').onsubmit = (e) => {
    e.preventDefault();
    begin();
  };

  // A sweep the address names fills the form and runs.
  function from_address() {
    const fields = (text, suffix) => {
      const [name, from, to, count] = text.split(':');
      if (![...$('vary' + suffix).options].some((o) => o.value === name)) return false;
      $('vary' + suffix).value = name;
      $('from' + suffix).value = from;
      $('to' + suffix).value = to;
      $('count' + suffix).value = count;
      return true;
    };
    if (!here.has('sweep') || !fields(here.get('sweep'), '')) return;
    if (here.has('sweep2')) fields(here.get('sweep2'), '2');
    begin();
  }

  // The CSV of the points found, in grid order: with every point found, what
  // `pursuit sweep` writes for the same grid.
  $('sweep-save').onclick = () => {
    const rows = sweep.results.filter((r) => r && r.row).map((r) => r.row + '\r\n');
    download(new Blob([sweep.header + '\r\n', ...rows], { type: 'text/csv' }),
             `${program}-sweep.csv`);
  };

  // ---- the plot ----

  const frame_of = { left: 62, right: 96, top: 26, bottom: 40 };
  let frame = 0;
  function schedule_plot() { if (!frame) frame = requestAnimationFrame(draw); }
  matchMedia('(prefers-color-scheme: dark)').addEventListener('change', schedule_plot);
  window.addEventListener('resize', schedule_plot);

  // The colour scale's range: the finite values from the 2nd to the 98th
  // percentile, so that one far value does not flatten the rest; values
  // beyond take the scale's end colours.
  function scale_range(shown) {
    const v = shown.filter((x) => isFinite(x)).sort((a, b) => a - b);
    if (v.length === 0) return [-1, 1];
    const at = (q) => v[Math.round(q * (v.length - 1))];
    let lo = at(0.02), hi = at(0.98);
    if (!(lo < hi)) { lo = v[0]; hi = v[v.length - 1]; }
    if (!(lo < hi)) { lo -= 1; hi += 1; }
    return [lo, hi];
  }
  window.sweep_scale_range = scale_range;  // for a test

  // Where things are on the plot, in CSS pixels: the grid's columns (a map's
  // cells, or the points of one setting) and what lies under a point.
  function layout(W, H) {
    const { left, right, top, bottom } = frame_of;
    const xs = sweep.axes[sweep.axes.length - 1].values, map = sweep.axes.length === 2;
    const inner = W - left - right;
    // A map's values sit at its cells' centres; one setting's run edge to edge.
    const x_of = map ? (col) => left + inner * (col + 0.5) / xs.length
                     : (col) => left + inner * (xs.length > 1 ? col / (xs.length - 1) : 0.5);
    const rows = map ? sweep.axes[0].values.length : 1;
    const ch = (H - top - bottom) / rows;
    const col_at = (x) => map ? Math.floor((x - left) / inner * xs.length)
                              : Math.round((x - left) / inner * Math.max(xs.length - 1, 0));
    const row_at = (y) => map ? Math.floor((H - bottom - y) / ch) : 0;
    return { xs, map, inner, x_of, ch, rows, col_at, row_at };
  }

  // The grid point under the pointer, or -1.
  function point_under(e) {
    if (sweep.axes.length === 0) return -1;
    const box = $('sweep-plot').getBoundingClientRect();
    const L = layout(box.width, box.height);
    const x = e.clientX - box.left, y = e.clientY - box.top;
    if (x < frame_of.left - 8 || x > box.width - frame_of.right + 8) return -1;
    const col = Math.min(Math.max(L.col_at(x), 0), L.xs.length - 1);
    const row = L.row_at(y);
    if (row < 0 || row >= L.rows) return -1;
    return row * L.xs.length + col;
  }

  // What a point is: its settings and what its search found.
  function point_text(i) {
    const r = sweep.results[i], varied = varied_at(i);
    const at = varied.map(([n, v]) => `${n}=${v}`).join(' ');
    if (!r) return `${at}: not run yet`;
    if (r.refused) return `${at}: refused: ${r.refused}`;
    return `${at}: sl1=${r.sl1.toFixed(6)} sl2=${r.sl2.toFixed(6)}; a click opens its run`;
  }

  $('sweep-plot').onmousemove = (e) => {
    const i = point_under(e);
    $('sweep-value').textContent = i >= 0 ? point_text(i) : '';
  };
  $('sweep-plot').onmouseleave = () => { $('sweep-value').textContent = ''; };
  // The address of point i's run: the page with that point's settings.
  function run_address(i) {
    const settings = point_settings(varied_at(i)), wanted = { program };
    for (const n of names) if (settings[n] !== own[program][n]) wanted[n] = settings[n];
    return '?' + new URLSearchParams(wanted).toString();
  }
  // A click on a point opens its run.
  $('sweep-plot').onclick = (e) => {
    const i = point_under(e), r = sweep.results[i];
    if (i >= 0 && r && !r.refused) location.search = run_address(i);
  };

  // The sweep as a table, for the keyboard and a screen reader: each point in
  // grid order, its settings, its costs (or why it was refused) and a link
  // to its run. Made again at the sweep's end or stop.
  function tabulate() {
    const table = $('sweep-table').querySelector('table');
    table.tHead.rows[0].textContent = '';
    for (const text of [...sweep.axes.map((a) => a.name), 'sl1', 'sl2', 'its run']) {
      const th = document.createElement('th');
      th.scope = 'col';
      th.textContent = text;
      table.tHead.rows[0].append(th);
    }
    const body = table.tBodies[0];
    body.textContent = '';
    sweep.results.forEach((r, i) => {
      if (!r) return;
      const row = body.insertRow();
      for (const v of r.values) row.insertCell().textContent = String(v);
      if (r.refused) {
        const why = row.insertCell();
        why.colSpan = 3;
        why.textContent = 'refused: ' + r.refused;
        return;
      }
      for (const v of [r.sl1, r.sl2]) row.insertCell().textContent = v.toFixed(6);
      const link = document.createElement('a');
      link.href = run_address(i);
      link.textContent = 'open';
      row.insertCell().append(link);
    });
    $('sweep-table').hidden = false;
  }

  // The final costs against one setting, or a map of sl1 over two.
  function draw() {
    frame = 0;
    const { ctx, W, H } = fit($('sweep-plot'));
    const { left, right, top, bottom } = frame_of;
    const ink = page_colour('--ink');
    ctx.clearRect(0, 0, W, H);
    ctx.font = '12px system-ui, sans-serif';
    ctx.fillStyle = ink;
    window.sweep_labels = [];  // the x labels drawn, for a test: [value, x]
    if (sweep.axes.length === 0) return;
    const L = layout(W, H), found = sweep.results.filter((r) => r && !r.refused);
    const shown = L.map ? found.map((r) => r.sl1) : found.flatMap((r) => [r.sl1, r.sl2]);
    const [lo, hi] = L.map ? scale_range(shown) : scale_range([Math.min(...shown), Math.max(...shown)]);
    const xs = L.xs;
    ctx.textAlign = 'left';
    ctx.fillText(L.map ? `final sl1 over ${sweep.axes[0].name} (up) and ${sweep.axes[1].name}`
                       : `final costs over ${sweep.axes[0].name}`, left, 16);
    ctx.strokeStyle = '#999';
    ctx.strokeRect(left, top, L.inner, H - top - bottom);
    ctx.textAlign = 'center';
    // Labels on every step-th column, as many as fit about 70 pixels apart.
    const most = Math.max(2, Math.floor(L.inner / 70));
    const step = Math.max(1, Math.ceil((xs.length - 1) / (most - 1)));
    for (let col = 0; col < xs.length; col += step) {
      ctx.fillText(+xs[col].toPrecision(4) + '', L.x_of(col), H - bottom + 16);
      window.sweep_labels.push([xs[col], L.x_of(col)]);
    }
    ctx.fillText(sweep.axes[sweep.axes.length - 1].name, left + L.inner / 2, H - 6);
    const refused_mark = (x, y, size) => {
      ctx.strokeStyle = page_colour('--refused');
      ctx.beginPath();
      ctx.moveTo(x - size, y - size); ctx.lineTo(x + size, y + size);
      ctx.moveTo(x - size, y + size); ctx.lineTo(x + size, y - size);
      ctx.stroke();
    };
    if (!L.map) {
      const y_of = (v) => top + (H - top - bottom) * (hi - v) / (hi - lo);
      ctx.textAlign = 'right';
      for (let t = 0; t <= 4; t++) {
        const v = lo + (hi - lo) * t / 4;
        ctx.fillText(+v.toPrecision(4) + '', left - 6, y_of(v) + 4);
      }
      for (const [key, colour] of [['sl1', '#d04848'], ['sl2', '#808080']]) {
        ctx.strokeStyle = colour;
        ctx.lineWidth = 1.5;
        ctx.beginPath();
        let pen = false;
        sweep.results.forEach((r, i) => {
          if (!r || r.refused || !isFinite(r[key])) { pen = false; return; }
          const x = L.x_of(i), y = y_of(r[key]);
          if (pen) ctx.lineTo(x, y); else ctx.moveTo(x, y);
          pen = true;
        });
        ctx.stroke();
        ctx.lineWidth = 1;
      }
      sweep.results.forEach((r, i) => { if (r && r.refused) refused_mark(L.x_of(i), H - bottom - 8, 4); });
      ctx.textAlign = 'left';
      [['#d04848', 'sl1'], ['#808080', 'sl2']].forEach(([colour, name], j) => {
        ctx.fillStyle = colour;
        ctx.fillRect(W - right + 10, top + 10 + 18 * j, 14, 3);
        ctx.fillStyle = ink;
        ctx.fillText(name, W - right + 30, top + 15 + 18 * j);
      });
      return;
    }
    // The map: rows are the first setting's values, upward; cells drawn as
    // they arrive.
    const rows = sweep.axes[0].values, cw = L.inner / xs.length, ch = L.ch;
    const clamp = (t) => Math.min(Math.max(t, 0), 1);
    const colour = (t) => `hsl(${Math.round(260 - 200 * clamp(t))}, 70%, ${Math.round(25 + 45 * clamp(t))}%)`;
    sweep.results.forEach((r, i) => {
      if (!r) return;
      const row = Math.floor(i / xs.length), col = i % xs.length;
      const x = left + col * cw, y = H - bottom - (row + 1) * ch;
      if (r.refused) { refused_mark(x + cw / 2, y + ch / 2, Math.min(cw, ch) / 3); return; }
      ctx.fillStyle = isFinite(r.sl1) ? colour((r.sl1 - lo) / (hi - lo)) : '#b0b0b0';
      ctx.fillRect(x, y, Math.ceil(cw), Math.ceil(ch));
    });
    ctx.fillStyle = ink;
    ctx.textAlign = 'right';
    for (let t = 0; t <= 4; t++) {
      const k = Math.round((rows.length - 1) * t / 4);
      ctx.fillText(+rows[k].toPrecision(4) + '', left - 6, H - bottom - (k + 0.5) * ch + 4);
    }
    for (let t = 0; t <= 10; t++) {
      ctx.fillStyle = colour(t / 10);
      ctx.fillRect(W - right + 12, top + (H - top - bottom) * (1 - (t + 1) / 11), 16,
                   (H - top - bottom) / 11 + 1);
    }
    // The scale's ends: "at least" and "at most" where values lie beyond.
    const beyond_hi = shown.some((v) => v > hi), beyond_lo = shown.some((v) => v < lo);
    ctx.fillStyle = ink;
    ctx.textAlign = 'left';
    ctx.fillText((beyond_hi ? '\u2265 ' : '') + +hi.toPrecision(4), W - right + 32, top + 10);
    ctx.fillText((beyond_lo ? '\u2264 ' : '') + +lo.toPrecision(4), W - right + 32, H - bottom);
    ctx.fillText('sl1', W - right + 12, top - 8);
  }

  schedule_plot();
  // After the page's start, which fills the panel the points take their settings from.
  document.addEventListener('DOMContentLoaded', from_address);
})();
