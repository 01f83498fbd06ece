// The views beside the exact picture, drawn from the shown picture's facts:
// the overlay (the world's axes, each path's marks and the legend), the faint
// picture to compare with, and the whole world. They map world points at the
// picture's scale as the program draws (store.js), as the window's views do.
'use strict';

const pursuer = 12, evader = 8;  // the players' palette colours
const steps_between_marks = 50;  // a direction mark every 0.5 of time

function css_of(color) { return '#' + store.palette[color & 15].toString(16).padStart(6, '0'); }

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
