// The players' costs: sl1 and sl2 of each console line plotted by
// iteration, on a linear or a log scale, the shown picture's iteration
// marked; a point of the plot under the pointer.
'use strict';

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
