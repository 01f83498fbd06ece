// What one run hands over, kept for the page to show: its palette and the
// picture's scale, every picture it drew (as the entries of the picture in
// memory) with its facts, and its console lines.
'use strict';

// What one run hands over; the page shows one run's store at a time.
function new_store() {
  return {
    palette: null,    // the program's 16 colours, as 0xRRGGBB
    scale: null,      // the picture's scale (model/drawing.h): the pixels of a world unit,
    origin: null,     // the column (and the row) of the world's origin
    plot_half_side: null,  // and the plot square's half side, in world units
    entries: new Uint32Array(1 << 16),
    used: 0,          // entries kept so far
    starts: [],       // where each picture's entries begin
    facts: [],        // each picture's iteration, dp, world points (xy) and their colours
    lines: [],        // the console lines, as printed
    errors: [],       // the lines of its standard error
    line_picture: [], // for each line, the picture shown when it was printed
    exited: false,
    stopped: false,   // by the user
    status: undefined,
    replay: 0,        // going on after a stop: the lines kept, which the run says again
    replayed: 0,      // and how many of them it has said
  };
}
let store = new_store();

// A run's palette and the picture's scale into store s, from the message the
// worker sends before the first line.
function keep_palette_and_scale(s, data) {
  s.palette = data.palette;
  s.scale = data.scale;
  s.origin = data.origin;
  s.plot_half_side = data.plot_half_side;
}

// A run's message into store s: its entries and its pictures' starts and facts.
function keep(s, data) {
  const { entries, starts, facts } = data;
  if (s.used + entries.length > s.entries.length) {
    let size = s.entries.length;
    while (size < s.used + entries.length) size *= 2;
    const bigger = new Uint32Array(size);
    bigger.set(s.entries.subarray(0, s.used));
    s.entries = bigger;
  }
  s.entries.set(entries, s.used);
  s.used += entries.length;
  s.starts.push(...starts);
  s.facts.push(...facts);
}

function count(s = store) { return s.starts.length; }

// Picture k's entries: from its start to the next picture's, or to the end.
function range(k, s = store) {
  const end = k + 1 < count(s) ? s.starts[k + 1] : s.used;
  return [s.starts[k], end];
}

// Picture k's points of one colour, as [x, y] in world units.
function points_of(k, color) {
  const f = store.facts[k], out = [];
  if (!f) return out;
  for (let i = 0; i < f.colors.length; i++)
    if (f.colors[i] === color) out.push([f.xy[2 * i], f.xy[2 * i + 1]]);
  return out;
}

// The console line of a picture: the last line printed with it that gives
// the costs, before the result block.
function line_of(k) {
  let found = '';
  for (let i = 0; i < store.lines.length && store.lines[i] !== ''; i++)
    if (store.line_picture[i] === k && /sl1=/.test(store.lines[i])) found = store.lines[i];
  return found;
}
