// What the page, its settings panel and sweeps, and the worker that runs a
// program do with the settings: the names and each program's own values
// come from pursuit's settings table (settings_data.js, which the build
// writes); here are the numbers within a list, and the panel's sliders.
'use strict';

// Where a number lies among the settings: the setting that holds it and its
// place in that setting's list (-1 for a setting of one number: rho's).
function item_of(name) {
  for (const [list, items] of Object.entries(setting_lists))
    if (items.includes(name)) return [list, items.indexOf(name)];
  return [name, -1];
}

// The text of number name in settings (by name, each a text).
function item_in(settings, name) {
  const [setting, place] = item_of(name), text = settings[setting];
  return place < 0 ? text : text.split(',')[place];
}

// Sets number name in settings to text: the whole setting, or its item.
function set_item(settings, name, text) {
  const [setting, place] = item_of(name);
  if (place < 0) { settings[setting] = text; return; }
  const items = settings[setting].split(',');
  items[place] = text;
  settings[setting] = items.join(',');
}

// The panel's sliders: each number a setting holds (a list's items one by
// one), from, to and step. The fields beside them take any value the program
// takes; a slider covers the values worth trying.
const slider_ranges = {
  rho: [-3.14, 3.14, 0.01], tmax: [0.1, 10, 0.1], dpmin: [0.0001, 0.1, 0.0001], nmax: [1, 1000, 1],
  px1: [-10, 10, 0.1], py1: [-10, 10, 0.1], pa1: [-10, 10, 0.1],
  px2: [-10, 10, 0.1], py2: [-10, 10, 0.1], pa2: [-10, 10, 0.1],
  x1: [-10, 10, 0.1], y1: [-10, 10, 0.1], theta: [-3.14, 3.14, 0.01], x2: [-10, 10, 0.1],
  y2: [-10, 10, 0.1], v1: [0.1, 10, 0.1], v2: [0.1, 10, 0.1], turn: [0.1, 10, 0.1],
};
