// Runs one of the programs, unchanged, in a Web Worker: its search is
// synchronous and paces itself by busy loops, which a worker may do. At each
// console line the worker hands the page the line and what the program kept
// of its pictures since the line before: the entries (a pixel's index times
// 16 plus its colour) and where each new picture begins. The wait for Enter
// ends at once, as at the end of input. With settings in its address (rho,
// start, tmax, dpmin, nmax) it runs `pursuit run PROGRAM` with them instead;
// with mode=point, one point of a sweep: no window and no pauses.
const programs = ['chauffeur', 'gridsweep', 'planesweep'];
const params = new URL(self.location.href).searchParams;
const program = params.get('program');
const settings = [];
for (const name of ['rho', 'start', 'tmax', 'dpmin', 'nmax'])
  if (params.has(name)) settings.push('--' + name, params.get(name));
const point = params.get('mode') === 'point';
const with_pursuit = settings.length > 0 || point;

let entries_sent = 0;
let pictures_sent = 0;

// What the program kept since the last line, for the page to store.
function kept_since_last_line() {
  const count = Module._web_picture_count();
  const total = Module._web_entry_count();
  const at = Module._web_entries() / 4;
  const entries = Module.HEAPU32.slice(at + entries_sent, at + total);
  const starts = [];
  for (let k = pictures_sent; k < count; k++) starts.push(Module._web_picture_start(k));
  entries_sent = total;
  pictures_sent = count;
  return { entries, starts };
}

var Module = {
  thisProgram: program,
  arguments: with_pursuit
    ? ['run', program, ...settings, ...(point ? ['--no-window', '--no-pause'] : [])]
    : [],
  print(line) {
    const kept = kept_since_last_line();
    self.postMessage({ kind: 'line', line, entries: kept.entries, starts: kept.starts },
                     [kept.entries.buffer]);
  },
  printErr(line) { self.postMessage({ kind: 'error line', line }); },
  stdin() { return null; },
  onExit(status) { self.postMessage({ kind: 'exit', status }); },
  onAbort(what) { self.postMessage({ kind: 'abort', what: String(what) }); },
  onRuntimeInitialized() {
    const palette = [];
    for (let c = 0; c < 16; c++) palette.push(Module._web_palette(c));
    self.postMessage({ kind: 'palette', palette });
  },
};

if (programs.includes(program)) {
  importScripts((with_pursuit ? 'pursuit' : program) + '.js');
} else {
  self.postMessage({ kind: 'abort', what: 'no program named ' + program });
}
