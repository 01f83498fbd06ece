// The exact picture: a picture of a store drawn pixel for pixel as the
// program drew it, what it is, and which one is shown.
'use strict';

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
