// Runs one of the programs, unchanged, in a Web Worker: its search is
// synchronous and paces itself by busy loops, which a worker may do. At each
// console line the worker hands the page the line and what the program kept
// of its pictures since the line before: the entries (a pixel's index times
// 16 plus its colour), where each new picture begins, and each new picture's
// facts (its iteration, trial step and world points); before the first line,
// the palette and the picture's scale (model/drawing.h: the pixels of a world
// unit, the column and row of the world's origin, the plot square's half
// side). The wait for Enter ends at once, as at the end of input. What to run
// comes in the first message: { program }, with settings (settings.js's
// names) to run `pursuit run PROGRAM` with them instead, and with mode:
// 'point' and vary (a list of NAME=FROM:TO:COUNT), one point of a sweep:
// `pursuit sweep PROGRAM` on one thread, its CSV on standard output.
//
// The three programs share one loader (programs.js): the worker fetches the
// program's own WebAssembly and hands it over, so that a switch of program
// loads only that.
importScripts('settings_data.js');  // programs, setting_names

let entries_sent = 0;
let pictures_sent = 0;

// Picture k's facts, or null while it has none.
function facts_of(k) {
  if (!Module._web_picture_facts(k)) return null;
  const n = Module._web_facts_point_count();
  const xy = Module.HEAPF32.slice(Module._web_facts_xy() / 4, Module._web_facts_xy() / 4 + 2 * n);
  const colors = Module.HEAPU8.slice(Module._web_facts_colors(), Module._web_facts_colors() + n);
  return { iteration: Module._web_facts_iteration(), dp: Module._web_facts_dp(), xy, colors };
}

// What the program kept since the last line, for the page to store.
function kept_since_last_line() {
  const count = Module._web_picture_count();
  const total = Module._web_entry_count();
  const at = Module._web_entries() / 4;
  const entries = Module.HEAPU32.slice(at + entries_sent, at + total);
  const starts = [], facts = [];
  for (let k = pictures_sent; k < count; k++) {
    starts.push(Module._web_picture_start(k));
    facts.push(facts_of(k));
  }
  entries_sent = total;
  pictures_sent = count;
  return { entries, starts, facts };
}

function stop(what) { self.postMessage({ kind: 'abort', what }); }

const output = {
  print(line) {
    const kept = kept_since_last_line();
    const buffers = [kept.entries.buffer];
    for (const f of kept.facts) if (f) buffers.push(f.xy.buffer, f.colors.buffer);
    self.postMessage({ kind: 'line', line, ...kept }, buffers);
  },
  printErr(line) { self.postMessage({ kind: 'error line', line }); },
  stdin() { return null; },
  onExit(status) { self.postMessage({ kind: 'exit', status }); },
  onAbort(what) { stop(String(what)); },
  onRuntimeInitialized() {
    const palette = [];
    for (let c = 0; c < 16; c++) palette.push(Module._web_palette(c));
    self.postMessage({ kind: 'palette and scale', palette, scale: Module._web_picture_scale(),
                       origin: Module._web_picture_origin(),
                       plot_half_side: Module._web_plot_half_side() });
  },
};

function start(asked) {
  const program = asked.program, settings = [];
  for (const name of setting_names)
    if (asked[name] !== undefined) settings.push('--' + name, String(asked[name]));
  const point = asked.mode === 'point';
  const with_pursuit = settings.length > 0 || point;
  if (!programs.includes(program)) return stop('no program named ' + program);
  if (typeof WebAssembly !== 'object') return stop('this browser runs no WebAssembly, which the programs need');
  const vary = point ? asked.vary.flatMap((v) => ['--vary', v]) : [];
  self.Module = {
    ...output,
    thisProgram: program,
    arguments: point ? ['sweep', program, ...settings, '--jobs', '1', ...vary]
      : with_pursuit ? ['run', program, ...settings] : [],
  };
  const name = with_pursuit ? 'pursuit' : program;
  fetch(name + '.wasm')
    .then((response) => {
      if (!response.ok) throw new Error(`${name}.wasm could not be loaded (HTTP ${response.status})`);
      return response.arrayBuffer();
    })
    .then((bytes) => {
      Module.wasmBinary = bytes;
      importScripts(with_pursuit ? 'pursuit.js' : 'programs.js');
    })
    .catch((e) => stop(e.message || String(e)));
}

self.onmessage = ({ data }) => {
  self.onmessage = null;  // the program's own input is not ours
  start(data);
};
