// The settings panel and the sweep view. The panel shows the settings the
// run used (the program's own where the address gives none) and reruns the
// program with others, through the address, so that a view can be shared.
// A sweep steps one setting (or two, a map) over a range: each point runs
// `pursuit run PROGRAM --no-window --no-pause` in a worker of its own, as
// many at a time as the machine has cores, and its final costs are drawn
// as they arrive. The root element's data-sweep says running, done or error.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const root = document.documentElement;
  const names = setting_names;
  // The settings whose values are lists: each item's name, in order.
  const lists = { start: ['px1', 'py1', 'pa1', 'px2', 'py2', 'pa2'], pursuer: ['x1', 'y1', 'theta'],
                  evader: ['x2', 'y2'] };
  const game = { pursuer: '0,0,0', evader: '-3,1', v1: '5', v2: '3', turn: '2.5' };
  const own = {
    chauffeur: { rho: '0', start: '0,0,0,1,0,0', tmax: '3', dpmin: '0.01', nmax: '10', ...game },
    gridsweep: { rho: '0', start: '0,0,0,1,0,0', tmax: '3', dpmin: '0.01', nmax: '100', ...game },
    planesweep: { rho: '0', start: '0,0,0,1,0', tmax: '3', dpmin: '0.001', nmax: '1000', ...game },
  };
  const max_points = 10000;
  const program = new URLSearchParams(location.search).get('program');
  if (!own[program]) {
    $('settings').hidden = true;
    $('sweep').hidden = true;
    return;
  }

  // The panel: the address's settings, else the program's; again when the
  // browser's Back or Forward shows the page, which may have refilled the
  // fields with what was typed before.
  const here = new URLSearchParams(location.search);
  const fill = () => {
    for (const n of names) $('set-' + n).value = here.has(n) ? here.get(n) : own[program][n];
  };
  fill();
  window.addEventListener('pageshow', fill);
  for (const id of ['vary', 'vary2']) {
    for (const n of ['rho', 'tmax', 'dpmin', ...lists.start, ...lists.pursuer, ...lists.evader,
                     'v1', 'v2', 'turn']) {
      if (n === 'pa2' && program === 'planesweep') continue;
      $(id).add(new Option(n, n));
    }
  }
  $('vary2').add(new Option('(none)', ''), 0);
  $('vary2').value = '';

  // The settings that differ from the program's own.
  function chosen() {
    const out = {};
    for (const n of names) {
      const v = $('set-' + n).value.trim();
      if (v !== own[program][n]) out[n] = v;
    }
    return out;
  }

  $('settings').onsubmit = (e) => {
    e.preventDefault();
    location.search = new URLSearchParams({ program, ...chosen() }).toString();
  };
  $('own-settings').onclick = () => { location.search = '?program=' + program; };

  // Value i of a range: the float nearest from + i (to - from) / (count - 1).
  function values(from, to, count) {
    const out = [];
    for (let i = 0; i < count; i++)
      out.push(Math.fround(count === 1 ? from : from + i * (to - from) / (count - 1)));
    return out;
  }

  // The settings of a point: the panel's, with the varied ones set.
  function point_settings(varied) {
    const s = { ...own[program], ...chosen() };
    for (const [name, v] of varied) {
      const list = Object.keys(lists).find((l) => lists[l].includes(name));
      if (!list) {
        s[name] = String(v);
        continue;
      }
      const items = s[list].split(',');
      items[lists[list].indexOf(name)] = String(v);
      s[list] = items.join(',');
    }
    return s;
  }

  const sweep = { axes: [], results: [], running: 0, next: 0, done: 0, total: 0, workers: [] };
  window.sweep_results = sweep.results;  // for a script or a test

  function run_point(i) {
    const n2 = sweep.axes[1] ? sweep.axes[1].values.length : 1;
    const varied = [[sweep.axes[0].name, sweep.axes[0].values[Math.floor(i / n2)]]];
    if (sweep.axes[1]) varied.push([sweep.axes[1].name, sweep.axes[1].values[i % n2]]);
    const worker = new Worker('worker.js');
    worker.postMessage({ program, mode: 'point', ...point_settings(varied) });
    sweep.workers.push(worker);
    let last = '', problem = '';
    worker.onmessage = ({ data }) => {
      if (root.dataset.sweep !== 'running') return;  // stopped while on its way
      if (data.kind === 'line' && data.line !== '') last = data.line;
      if (data.kind === 'error line') problem += data.line + '\n';
      if (data.kind !== 'exit' && data.kind !== 'abort') return;
      worker.terminate();
      const m = /^sl1=(\S+) sl2=(\S+)/.exec(last);
      if (data.kind === 'exit' && data.status === 0 && m) {
        sweep.results[i] = { values: varied.map(([, v]) => v), sl1: parseFloat(m[1]),
                             sl2: parseFloat(m[2]), line: last };
      } else {
        fail(problem || 'a point could not be run');
        return;
      }
      sweep.running--;
      sweep.done++;
      $('sweep-status').textContent = `${sweep.done} of ${sweep.total} points`;
      schedule_plot();
      if (sweep.done === sweep.total) finish('done');
      else start_points();
    };
    worker.onerror = (e) => {
      if (root.dataset.sweep !== 'running') return;  // one ended by stop while it loaded
      fail('a point could not be run: ' + (e.message || 'no worker'));
    };
  }

  function start_points() {
    const cores = navigator.hardwareConcurrency || 4;
    while (sweep.running < cores && sweep.next < sweep.total) {
      sweep.running++;
      run_point(sweep.next++);
    }
  }

  function finish(state) {
    root.dataset.sweep = state;
    $('sweep-run').disabled = false;
    $('sweep-stop').disabled = true;
  }

  // The user stops the sweep: its searches end at once; the points done stay.
  $('sweep-stop').onclick = () => {
    if (root.dataset.sweep !== 'running') return;
    for (const w of sweep.workers) w.terminate();
    sweep.workers = [];
    sweep.next = sweep.total;
    sweep.running = 0;
    $('sweep-status').textContent = `stopped: ${sweep.done} of ${sweep.total} points`;
    finish('stopped');
  };

  function fail(why) {
    for (const w of sweep.workers) w.terminate();
    sweep.next = sweep.total;
    $('sweep-status').textContent = 'the sweep stopped: ' + why.trim();
    finish('error');
  }

  $('sweep').onsubmit = (e) => {
    e.preventDefault();
    const axis = (which) => {
      const suffix = which === 0 ? '' : '2';
      const name = $('vary' + suffix).value;
      if (!name) return null;
      const from = Number($('from' + suffix).value), to = Number($('to' + suffix).value);
      const count = Math.round(Number($('count' + suffix).value));
      if (!isFinite(from) || !isFinite(to) || !(count >= 1))
        throw new Error(`${name}: FROM and TO are numbers, COUNT at least 1`);
      return { name, values: values(from, to, count) };
    };
    try {
      sweep.axes = [axis(0), axis(1)].filter(Boolean);
      if (sweep.axes.length === 2 && sweep.axes[0].name === sweep.axes[1].name)
        throw new Error('the two settings must differ');
      sweep.total = sweep.axes.reduce((n, a) => n * a.values.length, 1);
      if (sweep.total > max_points) throw new Error(`more than ${max_points} points`);
    } catch (err) {
      $('sweep-status').textContent = err.message;
      root.dataset.sweep = 'error';
      return;
    }
    for (const w of sweep.workers) w.terminate();
    sweep.workers = [];
    sweep.results.length = 0;
    sweep.running = 0;
    sweep.next = 0;
    sweep.done = 0;
    root.dataset.sweep = 'running';
    $('sweep-run').disabled = true;
    $('sweep-stop').disabled = false;
    $('sweep-status').textContent = `0 of ${sweep.total} points`;
    schedule_plot();
    start_points();
  };

  let frame = 0;
  function schedule_plot() { if (!frame) frame = requestAnimationFrame(draw); }
  matchMedia('(prefers-color-scheme: dark)').addEventListener('change', schedule_plot);

  // The final costs against one setting, or a map of sl1 over two.
  function draw() {
    frame = 0;
    const canvas = $('sweep-plot'), ctx = canvas.getContext('2d');
    const W = canvas.width, H = canvas.height, left = 62, right = 90, top = 26, bottom = 40;
    const ink = getComputedStyle(root).getPropertyValue('--ink').trim();
    ctx.clearRect(0, 0, W, H);
    ctx.font = '12px system-ui, sans-serif';
    ctx.fillStyle = ink;
    if (sweep.axes.length === 0) return;
    const found = sweep.results.filter(Boolean);
    const finite = (v) => isFinite(v);
    const shown = sweep.axes.length === 1 ? found.flatMap((r) => [r.sl1, r.sl2]) :
                  found.map((r) => r.sl1);
    let lo = Math.min(...shown.filter(finite)), hi = Math.max(...shown.filter(finite));
    if (!(lo < hi)) { lo = (isFinite(lo) ? lo : 0) - 1; hi = lo + 2; }
    const xs = sweep.axes[sweep.axes.length - 1].values;
    const x0 = xs[0], x1 = xs.length > 1 ? xs[xs.length - 1] : xs[0] + 1;
    const x_of = (v) => left + (W - left - right) * (v - x0) / (x1 - x0 || 1);
    ctx.fillText(sweep.axes.length === 1 ? `final costs over ${sweep.axes[0].name}` :
                 `final sl1 over ${sweep.axes[0].name} (up) and ${sweep.axes[1].name}`, left, 16);
    ctx.strokeStyle = '#999';
    ctx.strokeRect(left, top, W - left - right, H - top - bottom);
    ctx.textAlign = 'center';
    for (let t = 0; t <= 4; t++) {
      const v = x0 + (x1 - x0) * t / 4;
      ctx.fillText(+v.toPrecision(4) + '', x_of(v), H - bottom + 16);
    }
    ctx.fillText(sweep.axes[sweep.axes.length - 1].name, left + (W - left - right) / 2, H - 6);
    if (sweep.axes.length === 1) {
      const y_of = (v) => top + (H - top - bottom) * (hi - v) / (hi - lo);
      ctx.textAlign = 'right';
      for (let t = 0; t <= 4; t++) {
        const v = lo + (hi - lo) * t / 4;
        ctx.fillText(+v.toPrecision(4) + '', left - 6, y_of(v) + 4);
      }
      for (const [key, colour] of [['sl1', '#d04848'], ['sl2', '#606060']]) {
        ctx.strokeStyle = colour;
        ctx.lineWidth = 1.5;
        ctx.beginPath();
        let pen = false;
        sweep.results.forEach((r, i) => {
          if (!r || !finite(r[key])) { pen = false; return; }
          const x = x_of(xs[i]), y = y_of(r[key]);
          if (pen) ctx.lineTo(x, y); else ctx.moveTo(x, y);
          pen = true;
        });
        ctx.stroke();
        ctx.lineWidth = 1;
      }
      ctx.textAlign = 'left';
      [['#d04848', 'sl1'], ['#606060', 'sl2']].forEach(([colour, name], j) => {
        ctx.fillStyle = colour;
        ctx.fillRect(W - right + 10, top + 10 + 18 * j, 14, 3);
        ctx.fillStyle = ink;
        ctx.fillText(name, W - right + 30, top + 15 + 18 * j);
      });
      return;
    }
    // The map: rows are the first setting's values, upward; cells drawn as
    // they arrive.
    const rows = sweep.axes[0].values, cols = sweep.axes[1].values;
    const cw = (W - left - right) / cols.length, ch = (H - top - bottom) / rows.length;
    const colour = (t) => `hsl(${Math.round(260 - 200 * Math.min(Math.max(t, 0), 1))}, 70%, ${
      Math.round(25 + 45 * Math.min(Math.max(t, 0), 1))}%)`;
    sweep.results.forEach((r, i) => {
      if (!r) return;
      const row = Math.floor(i / cols.length), col = i % cols.length;
      ctx.fillStyle = finite(r.sl1) ? colour((r.sl1 - lo) / (hi - lo)) : '#b0b0b0';
      ctx.fillRect(left + col * cw, H - bottom - (row + 1) * ch, Math.ceil(cw), Math.ceil(ch));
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
    ctx.fillStyle = ink;
    ctx.textAlign = 'left';
    ctx.fillText(+hi.toPrecision(4) + '', W - right + 32, top + 10);
    ctx.fillText(+lo.toPrecision(4) + '', W - right + 32, H - bottom);
    ctx.fillText('sl1', W - right + 12, top - 8);
  }
})();
