// The run's state: running, done, stopped (and going on after a stop) or
// error; what a failure or a refused setting says, and where.
'use strict';

function set_state(state, status) {
  root.dataset.state = state;
  if (status !== undefined) root.dataset.status = String(status);
  const words = { running: 'running…', done: 'done: status ' + status, error: 'error',
                  stopped: `stopped after ${count()} pictures` };
  $('status').textContent = program && programs.includes(program) ? `${program}: ${words[state]}` : words[state];
  $('stop').disabled = state !== 'running' || !view.worker;
  $('go-on').disabled = state !== 'stopped';
}

// The user stops the run: the program ends at once, and its pictures and
// lines so far stay to be looked at and saved.
function stop_run() {
  if (!view.worker || root.dataset.state !== 'running') return;
  view.worker.terminate();
  view.worker = null;
  view.pending = null;  // a run stopped before its first line leaves the one before shown
  store.exited = true;
  store.stopped = true;
  if (view.follow) view.shown = count() - 1;
  view.follow = false;
  set_state('stopped');
  schedule();
}
$('stop').onclick = stop_run;

// Go on after a stop: the same run again, the lines and pictures it had
// kept as they are, the rest added as they come.
function go_on() {
  if (root.dataset.state !== 'stopped') return;
  store.exited = false;
  store.stopped = false;
  store.replay = store.lines.length;
  store.replayed = 0;
  view.follow = view.shown === count() - 1;
  run(settings_of(new URLSearchParams(location.search)), store);
}
$('go-on').onclick = go_on;

// Something keeps the program from running, or stopped it: said at the top,
// in data-error, and the controls that need a run are switched off.
function fail(message) {
  if (view.failed) return;
  view.failed = true;
  stop_playing();
  say_failure(message);
  set_state('error', root.dataset.status === undefined ? undefined : +root.dataset.status);
  for (const id of [...picture_controls, 'save', 'save-transcript']) $(id).disabled = true;
}
// The controls that go through a run's pictures.
const picture_controls = ['first', 'previous', 'play', 'next', 'last', 'slider'];

function say_failure(message) {
  $('alert').textContent = message;
  root.dataset.error = message;
}

// Before each run: what the last one failed or was refused for is taken
// back (its controls come on again with the new run's first line).
function clear_failure() {
  for (const why of document.querySelectorAll('.field-error')) why.remove();
  for (const field of document.querySelectorAll('#settings [aria-invalid]')) {
    field.removeAttribute('aria-invalid');
    field.removeAttribute('aria-describedby');
  }
  $('alert').textContent = '';
  delete root.dataset.error;
  view.failed = false;
}

function problem(text) { $('problem').textContent += text + '\n'; }

// A line the program said, in the page's words: the setting's name as the
// panel shows it (tmax, not --tmax), without the program's own name.
function page_words(line) { return line.replace(/^pursuit: /, '').replace(/--([a-z0-9]+)/g, '$1'); }

// A console line at the end of a transcript's pane, one span a line.
function append_line(pane, line) {
  const span = document.createElement('span');
  span.textContent = line + '\n';
  pane.append(span);
}

// A setting the program refused, from the lines it said why in: the reason in
// the page's words (the setting's name as the panel shows it, not as an
// option), at the top and beside the setting's field, which is marked
// invalid; the settings panel still holds what was asked for, to be mended.
// The last run the program made stays on screen, to go through as before.
function refused(lines) {
  const said = lines.map((l) => l.replace(/^pursuit: /, '')).join(' ').trim();
  const named = /--([a-z0-9]+)/.exec(said) || /^([a-z0-9]+) /.exec(said);
  const name = named && setting_names.includes(named[1]) ? named[1] : null;
  const words = page_words(said)
                    .replace(/^(\w+) is not a number: ''$/, '$1 is empty: it takes a number');
  const field = name && $('set-' + name);
  if (field) {
    field.setAttribute('aria-invalid', 'true');
    const why = document.createElement('span');
    why.className = 'field-error';
    why.id = `set-${name}-why`;
    why.textContent = words;
    field.setAttribute('aria-describedby', why.id);
    field.closest('label').after(why);
  }
  if (count() === 0) { fail(`Not run: ${words}.`); return; }
  say_failure(`Not run: ${words}. The run before is still shown.`);
  set_state('error');
}

// Why the page cannot run a program here, or null.
function cannot_run() {
  if (location.protocol === 'file:')
    return 'This page must be served over http: a browser starts no Web Worker from a file:// ' +
           'address. Run tools/web, or serve this folder with any web server ' +
           '(for example python3 -m http.server), and open its address.';
  if (typeof Worker !== 'function') return 'This browser runs no Web Workers, which the page needs.';
  if (typeof WebAssembly !== 'object') return 'This browser runs no WebAssembly, which the programs need.';
  return null;
}
