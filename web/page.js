// The page: starts the program the address names (?program=NAME, with the
// settings it gives, if any: settings.js's names) in a Web Worker
// and shows what it hands over. The picture canvas holds the program's own
// 640 x 480 pixels (CSS scales it); the overlay, the faint comparison and the
// whole world are drawn on canvases of their own beside it, from each
// picture's facts (its iteration, trial step and world points). Every picture
// the search drew stays, for the slider and the keys; the players' costs are
// plotted from the console lines; the transcript is exactly the program's
// standard output, the shown picture's lines marked.
//
// The page's scripts are loaded in order by index.html and share their
// names: this one holds what they all use; then store.js (what a run hands
// over), picture.js (the exact picture), costs_plot.js (the players' costs),
// views.js (the views beside the exact picture), readouts.js (the shown
// picture's figures and lines), address.js (the address), frame.js (one
// frame), controls.js (playing, keys and controls), run_state.js (the run's
// state), runs.js (runs, and the page's start); then the settings panel
// (panel.js), sweeps (sweep.js) and the run beside (compare.js).
//
// The root element says where the page is: data-state is idle (no program
// chosen), running, done (the program has ended and its final picture is
// shown), stopped (the user stopped it: the pictures so far stay) or error
// (data-error holds the message shown); data-status the
// program's exit status once it ended; data-picture the shown picture's
// number. The address keeps the view: picture (1-based), overlay=1, world=1.
'use strict';

const width = 640, height = 480;

const root = document.documentElement;
const $ = (id) => document.getElementById(id);
const address = new URLSearchParams(location.search);
const program = address.get('program');
// ?embed=1: only the picture and its controls, for a frame in another page.
const embedded = address.get('embed') === '1';

// What the page shows of the run on screen, and the runs it has going.
const view = {
  shown: -1, follow: true, playing: null, drawn: -1, drawn_used: -1,
  wanted: null,  // the picture the address asked for, until it exists
  failed: false,
  worker: null,  // the program's, while it runs
  pending: null, // the store of the run started, until its first line takes the screen
};

// A canvas drawn at the screen's own pixels, so that its lines and text are
// sharp and its text as large as it says: the backing store is the canvas's
// box times the device's pixel ratio, and the context draws in CSS pixels.
// Returns the context and the box's width and height. (A canvas that is not
// laid out keeps the size its element gives.)
function fit(canvas) {
  const ratio = window.devicePixelRatio || 1, box = canvas.getBoundingClientRect();
  const W = box.width || canvas.width / ratio, H = box.height || canvas.height / ratio;
  const w = Math.max(1, Math.round(W * ratio)), h = Math.max(1, Math.round(H * ratio));
  if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
  const ctx = canvas.getContext('2d');
  ctx.setTransform(w / W, 0, 0, h / H, 0, 0);
  return { ctx, W, H };
}

// A colour of the page's own (its light or dark theme), by its name in the CSS.
function page_colour(name) { return getComputedStyle(root).getPropertyValue(name).trim(); }
