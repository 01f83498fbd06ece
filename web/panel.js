// The settings panel, beside the page's run (runs.js): each setting's field
// and slider, the players' starts and the pursuer's heading as handles to
// drag on the picture, and the link to what the page shows. A change reruns
// the program at once, the address following (rerun); Back and Forward rerun
// what the address says.
'use strict';

// ---- the settings panel ----

// The panel's fields from an address: its settings, else the program's own.
function fill_panel(at) {
  for (const n of setting_names)
    $('set-' + n).value = at.has(n) ? at.get(n) : own_settings[program][n];
  set_sliders();
}

// The settings in the panel that differ from the program's own.
function chosen_settings() {
  const out = {};
  for (const n of setting_names) {
    const v = $('set-' + n).value.trim();
    if (v !== own_settings[program][n]) out[n] = v;
  }
  return out;
}

// The settings of an address.
function settings_of(at) {
  const out = {};
  for (const n of setting_names) if (at.has(n)) out[n] = at.get(n);
  return out;
}

// Reruns with the panel's settings, the address following: a new entry in
// the browser's history for a run asked for (push), the same entry while a
// slider moves.
function rerun(push) {
  const settings = chosen_settings();
  // The address of the view as it is, less what belonged to the run before
  // (its settings, the picture shown, the sweep run with its settings).
  const at = new URLSearchParams(address_now());
  for (const key of [...setting_names, 'picture', 'sweep', 'sweep2']) at.delete(key);
  for (const [name, value] of Object.entries(settings)) at.set(name, value);
  if (push) history.pushState(null, '', '?' + at.toString());
  else history.replaceState(null, '', '?' + at.toString());
  view.wanted = null;
  run(settings);
}

// The sliders, one for each number the panel's settings hold, each beside
// the field it sets (a list's under it); planesweep's costates have no pa2.
function make_sliders() {
  for (const [name, [from, to, step]] of Object.entries(slider_ranges)) {
    if (name === 'pa2' && program === 'planesweep') continue;
    const [setting, place] = item_of(name);
    const label = document.createElement('label');
    label.className = 'slide';
    const slider = document.createElement('input');
    Object.assign(slider, { type: 'range', id: 'slide-' + name, min: from, max: to, step });
    slider.setAttribute('aria-label', `${name}, a slider`);
    if (place >= 0) label.append(name + ' ');
    label.append(slider);
    let box = $('slides-' + setting);
    if (!box) {
      box = document.createElement('span');
      box.className = place < 0 ? 'slides one' : 'slides';
      box.id = 'slides-' + setting;
      $('set-' + setting).closest('label').after(box);
    }
    box.append(label);
    slider.oninput = () => slide(name, slider);
  }
}

// A slider moved: its value into its field, and the run again at once.
function slide(name, slider) {
  const [setting] = item_of(name), field = $('set-' + setting);
  const decimals = (slider.step.split('.')[1] || '').length;
  const s = { [setting]: field.value };
  set_item(s, name, String(+Number(slider.value).toFixed(decimals)));
  field.value = s[setting];
  rerun(false);
}

// Each slider at its field's value, where the field holds a number.
function set_sliders() {
  for (const name of Object.keys(slider_ranges)) {
    const slider = $('slide-' + name);
    if (!slider) continue;
    const [setting] = item_of(name), text = item_in({ [setting]: $('set-' + setting).value }, name);
    if (text !== undefined && text.trim() !== '' && isFinite(Number(text))) slider.value = text.trim();
  }
}

// ---- the players dragged ----

// The players' starts and the pursuer's heading as handles on the picture,
// where the panel's settings put them (turned by rho, as the game turns
// them): dragged (mouse or touch), or moved with the arrow keys (0.1 a
// step, the heading 0.05 rad), they set those settings and rerun at once.
const heading_reach = 48;  // CSS pixels from the pursuer's start to its heading's handle
const key_step = 0.1, key_turn = 0.05;
const drag_decimals = 2;    // of a dragged value: a picture pixel is 0.04 units

// The panel's game, or null where a field holds no number.
function game_in_panel() {
  const items = (id) => $(id).value.split(',').map(Number);
  const [x1, y1, theta] = items('set-pursuer'), [x2, y2] = items('set-evader');
  const g = { rho: Number($('set-rho').value), x1, y1, theta, x2, y2 };
  return Object.values(g).every(isFinite) && $('set-rho').value.trim() !== '' ? g : null;
}

const turn_by = (a, x, y) => [x * Math.cos(a) - y * Math.sin(a), x * Math.sin(a) + y * Math.cos(a)];

// Where the players' starts lie in the world, and the pursuer's heading
// there, for the panel's game.
function handle_points(g) {
  return { pursuer: turn_by(g.rho, g.x1, g.y1), evader: turn_by(g.rho, g.x2, g.y2),
           heading: g.theta + g.rho };
}

function place_handles() {
  const g = game_in_panel(), box = $('view').getBoundingClientRect();
  const m = picture_mapping(box.width / width), points = g && handle_points(g);
  // The heading's handle at a touch target's distance from the pursuer's,
  // whatever the picture's scale.
  const place = (player) => {
    if (player !== 'heading') return at(m, ...points[player]);
    const [x, y] = at(m, ...points.pursuer);
    return [x + heading_reach * Math.cos(points.heading), y - heading_reach * Math.sin(points.heading)];
  };
  for (const handle of document.querySelectorAll('.handle')) {
    const p = points && place(handle.dataset.player);
    handle.hidden = !p || count() === 0 || p[0] < 0 || p[1] < 0 || p[0] > box.width || p[1] > box.height;
    if (handle.hidden) continue;
    handle.style.left = p[0] + 'px';
    handle.style.top = p[1] + 'px';
  }
  if (g) {
    $('handle-pursuer').title = `x1=${g.x1}, y1=${g.y1}`;
    $('handle-heading').title = `theta=${g.theta}`;
    $('handle-evader').title = `x2=${g.x2}, y2=${g.y2}`;
  }
}

// A handle moved to world point (wx, wy): the settings it stands for.
function move_handle(player, wx, wy) {
  const g = game_in_panel();
  if (!g) return;
  const round = (v) => String(+v.toFixed(drag_decimals));
  if (player === 'heading') {
    const [px, py] = handle_points(g).pursuer;
    const theta = Math.atan2(wy - py, wx - px) - g.rho;
    $('set-pursuer').value = [g.x1, g.y1, round(Math.atan2(Math.sin(theta), Math.cos(theta)))].join(',');
  } else {
    const [x, y] = turn_by(-g.rho, wx, wy).map(round);
    $(player === 'pursuer' ? 'set-pursuer' : 'set-evader').value =
      player === 'pursuer' ? [x, y, g.theta].join(',') : [x, y].join(',');
  }
  set_sliders();
  place_handles();
  rerun_soon();
}

// One rerun a frame while a handle moves: the newest place wins.
let rerun_frame = 0;
function rerun_soon() {
  if (!rerun_frame) rerun_frame = requestAnimationFrame(() => { rerun_frame = 0; rerun(false); });
}

for (const handle of document.querySelectorAll('.handle')) {
  const player = handle.dataset.player;
  handle.onpointerdown = (e) => {
    handle.setPointerCapture(e.pointerId);
    handle.focus({ preventScroll: true });
    e.preventDefault();
  };
  handle.onpointermove = (e) => {
    if (!handle.hasPointerCapture(e.pointerId)) return;
    const box = $('view').getBoundingClientRect(), m = picture_mapping(box.width / width);
    move_handle(player, (e.clientX - box.left - m.x0) / m.scale, (m.y0 - (e.clientY - box.top)) / m.scale);
  };
  handle.onkeydown = (e) => {
    const arrows = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, 1], ArrowDown: [0, -1] };
    const d = arrows[e.key], g = game_in_panel();
    if (!d || !g || e.altKey || e.ctrlKey || e.metaKey) return;
    e.preventDefault();
    const p = handle_points(g);
    if (player === 'heading') {
      const a = p.heading + (d[0] ? -d[0] : d[1]) * key_turn;
      move_handle(player, p.pursuer[0] + Math.cos(a), p.pursuer[1] + Math.sin(a));
    } else {
      move_handle(player, p[player][0] + d[0] * key_step, p[player][1] + d[1] * key_step);
    }
  };
}

$('settings').onsubmit = (e) => {
  e.preventDefault();
  set_sliders();
  rerun(true);
};
$('own-settings').onclick = () => {
  fill_panel(new URLSearchParams());
  rerun(true);
};

// Back and Forward between runs of this page: the panel and the run follow
// the address.
window.addEventListener('popstate', () => {
  const at = new URLSearchParams(location.search);
  if (at.get('program') !== program) { location.reload(); return; }
  fill_panel(at);
  const picture = parseInt(at.get('picture'), 10);
  view.wanted = picture >= 1 ? picture - 1 : null;
  run(settings_of(at));
});

// ---- the link ----

// The link to what the page shows, to the clipboard; where the browser
// gives no clipboard (a page not served securely), in a field to copy.
$('copy-link').onclick = () => {
  const link = location.origin + location.pathname + address_now();
  const shown = () => {
    $('link').hidden = false;
    $('link').value = link;
    $('link').select();
  };
  if (!navigator.clipboard) { shown(); return; }
  navigator.clipboard.writeText(link).then(() => {
    $('link-status').textContent = 'link copied';
    setTimeout(() => { $('link-status').textContent = ''; }, 3000);
  }, shown);
};
