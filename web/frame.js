// One frame: at most one an animation frame, the page shows the picture
// chosen and everything that goes with it (the slider, the read-outs, the
// plot, the views, the handles, the address), and says it to a screen reader.
'use strict';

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
