// Two runs side by side: ?compare=SETTINGS (the other run's settings as an
// address gives them, rho=0.5&nmax=20; empty for the program's own) runs the
// same program with those settings beside the page's run. Its picture of the
// same number as the one shown (or its last) is drawn at the same scale, its
// transcript beside, and each final cost's difference, this run's less the
// other's, from the figures both print. "keep this run beside" puts the run
// shown there, to try other settings against it. The root element's
// data-compare says running, done or error.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const asked = address.get('compare');

  $('keep-beside').hidden = !programs.includes(program);
  $('keep-beside').onclick = () => {
    const at = new URLSearchParams(location.search);
    at.set('compare', new URLSearchParams(chosen_settings()).toString());
    at.delete('picture');
    location.search = at.toString();
  };
  if (asked === null || !programs.includes(program)) return;

  const other = new_store();
  const settings = settings_of(new URLSearchParams(asked));
  const named = Object.entries(settings).map(([n, v]) => `${n}=${v}`).join(' ');
  $('compare-panel').hidden = false;
  $('compare-title').textContent = `Beside: ${named || "the program's own settings"}`;
  root.dataset.compare = 'running';

  const worker = new Worker('worker.js');
  worker.postMessage({ program, ...settings });
  worker.onmessage = ({ data }) => {
    if (data.kind === 'palette and scale') keep_palette_and_scale(other, data);
    if (data.kind === 'line') {
      keep(other, data);
      other.lines.push(data.line);
      append_line($('transcript-b'), data.line);
      draw(shown_index());
    }
    if (data.kind === 'error line') other.errors.push(data.line);
    if (data.kind === 'exit') {
      other.exited = true;
      root.dataset.compare = data.status === 0 ? 'done' : 'error';
      if (data.status !== 0) $('shown-b').textContent = 'not run: ' + other.errors.join(' ');
      draw(shown_index());
    }
  };

  // The final costs a transcript prints, in millionths (as BigInts), so
  // that a difference is exact to the printed digit; null before its end.
  function final_costs(lines) {
    const end = lines.indexOf('');
    const m = end >= 0 && /sl1=(-?\d+)\.(\d{6}) sl2=(-?\d+)\.(\d{6})/.exec(lines[end + 2] || '');
    if (!m) return null;
    const millionths = (whole, part) =>
      (whole.startsWith('-') ? -1n : 1n) * (BigInt(whole.replace('-', '')) * 1000000n + BigInt(part));
    return [millionths(m[1], m[2]), millionths(m[3], m[4])];
  }
  const figure = (v) => {
    const sign = v < 0n ? '-' : '', a = v < 0n ? -v : v;
    return `${sign}${a / 1000000n}.${String(a % 1000000n).padStart(6, '0')}`;
  };

  // Its picture drawn again only where it is another, or has grown since.
  let drawn = '';
  function draw(k) {
    const n = count(other);
    if (n > 0 && other.palette) {
      const j = Math.min(k, n - 1);
      if (drawn !== `${j} ${other.used}`) draw_picture(j, other, $('picture-b'));
      drawn = `${j} ${other.used}`;
      if (root.dataset.compare !== 'error')
        $('shown-b').textContent = `its picture ${j + 1} of ${n}` + (other.exited ? '' : ' (running)');
    }
    const a = final_costs(store.lines), b = final_costs(other.lines), body = $('differences').tBodies[0];
    body.textContent = '';
    ['sl1', 'sl2'].forEach((name, i) => {
      const row = body.insertRow();
      for (const text of [name, a ? figure(a[i]) : '', b ? figure(b[i]) : '', a && b ? figure(a[i] - b[i]) : ''])
        row.insertCell().textContent = text;
    });
  }
  document.addEventListener('shown', (e) => draw(e.detail));
})();
