// Runs: a program started in a worker with the settings given, its messages
// kept in its store, and the new run taking the screen; and the page's start.
'use strict';

// Starts the program with the settings given (by their names; those not
// given are its own), cancelling the run in progress: the newest run wins.
// The run shown stays on screen until the new one prints its first line, so
// that settings the program refuses leave the last good run to look at.
// pending is the store the run fills: a new one, or the one shown for a run
// that goes on after a stop.
function run(settings, pending = new_store()) {
  if (view.worker) view.worker.terminate();
  view.worker = null;
  clear_failure();
  view.pending = pending === store ? null : pending;
  let worker;
  try {
    worker = new Worker('worker.js');
    worker.postMessage({ program, ...settings });
  } catch (e) {
    fail('The program could not start: ' + e.message);
    return;
  }
  view.worker = worker;
  set_state('running');
  worker.onmessage = ({ data }) => receive(worker, pending, data);
  worker.onerror = (e) => {
    e.preventDefault();
    if (worker !== view.worker) return;  // cancelled, or stopped, while it loaded
    fail('The program could not start: ' + (e.message || 'worker.js could not be loaded'));
  };
}

// The new run takes the screen: its store, an empty transcript and table,
// the view following its pictures (or going to the one the address asks).
function adopt(s) {
  store = s;
  view.pending = null;
  stop_playing();
  marked_lines = [];
  $('transcript').textContent = '';
  $('costs-table').querySelector('tbody').textContent = '';
  $('problem').textContent = '';
  Object.assign(view, { shown: -1, follow: true, drawn: -1, drawn_used: -1 });
  for (const id of picture_controls) $(id).disabled = false;
}

// One message of a run's worker, into that run's store s. A run that goes
// on after a stop says again the s.replay lines s has (the search is the
// same each time): they are passed over, s.replayed counting them.
function receive(worker, s, data) {
  if (worker !== view.worker) return;  // a run cancelled or stopped, its messages on their way
  if (data.kind === 'palette and scale') keep_palette_and_scale(s, data);
  if (s.replayed < s.replay && (data.kind === 'line' || data.kind === 'error line')) {
    if (data.kind === 'line') s.replayed++;
    return;
  }
  if (data.kind === 'line') {
    if (s !== store) adopt(s);
    keep(store, data);
    store.lines.push(data.line);
    store.line_picture.push(count() - 1);
    append_line($('transcript'), data.line);
    $('save-transcript').disabled = view.failed;
    schedule();
    if (window.page_test_stop_at_line === store.lines.length) stop_run();  // a test's hook
  }
  if (data.kind === 'error line') s.errors.push(data.line);
  if (data.kind === 'exit' && window.page_test_hold_end) {  // a test's hook: the end waits
    window.page_test_release_end = () => {
      window.page_test_hold_end = false;
      receive(worker, s, data);
    };
    return;
  }
  if (data.kind === 'exit') {
    view.worker = null;
    $('stop').disabled = true;
    s.exited = true;
    s.status = data.status;
    if (s !== store && data.status === 2) {  // refused before its first line
      view.pending = null;
      refused(s.errors);
      return;
    }
    if (s !== store) adopt(s);
    if (view.follow) view.shown = count() - 1;  // the user's own picture stays
    view.follow = false;
    if (count() === 0) set_state(data.status === 0 ? 'done' : 'error', data.status);
    for (const line of store.errors) problem(line);
    schedule();
  }
  if (data.kind === 'abort') fail('The program stopped: ' + data.what);
}

function start() {
  for (const a of document.querySelectorAll('#picker a'))
    if (a.textContent === program) a.setAttribute('aria-current', 'page');
  if (program === null) return;  // idle: pick a program
  if (!programs.includes(program)) {
    set_state('error');
    fail(`There is no program named ${program}: pick chauffeur, gridsweep or planesweep.`);
    return;
  }
  document.title = program + ': the search, in a browser';
  if (embedded) {
    root.dataset.embed = '1';
    const whole = new URLSearchParams(location.search);
    whole.delete('embed');
    $('full-page').href = '?' + whole.toString();
    $('full-page').target = '_blank';
    $('full-page').hidden = false;
  }
  make_sliders();
  fill_panel(address);
  window.addEventListener('pageshow', () => fill_panel(new URLSearchParams(location.search)));
  const picture = parseInt(address.get('picture'), 10);
  if (picture >= 1) view.wanted = picture - 1;
  $('show-overlay').checked = address.get('overlay') === '1';
  $('show-world').checked = address.get('world') === '1';
  set_state('running');
  const why = cannot_run();
  if (why) { fail(why); return; }
  run(settings_of(address));
  $('view').focus({ preventScroll: true });
}

// Once every script of the page has run (the panel's and the sweep's too).
document.addEventListener('DOMContentLoaded', start);

// Once loaded, the page works offline: sw.js keeps its files.
if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol))
  navigator.serviceWorker.register('sw.js').catch(() => {});
