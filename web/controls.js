// Playing through the pictures, and the keys and controls that go through
// them, switch the views, and save the picture and the transcript.
'use strict';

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

// The keys and controls.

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
