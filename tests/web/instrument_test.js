// The page as an instrument, in a headless browser:
//   node instrument_test.js SITE PURSUIT EXPECTED_PICTURES BROWSER
// - a slider moved reruns at once, the address following: the transcript is
//   `pursuit run`'s for that setting and the final picture its exact pixels;
//   moves in quick succession leave the newest run's;
// - settings refused in the page are said at the top, beside the field and in
//   data-error, and the run before stays on screen with its controls on; the
//   next good run takes all of it back;
// - Back and Forward between the page's runs rerun what the address says;
// - the evader's start dragged on the picture with the mouse, the pursuer's
//   with a finger on a phone (Chromium), and the pursuer's heading turned from the
//   keyboard, rerun from where they are put;
// - a run and a sweep stopped go on to what pursuit run and pursuit sweep
//   give whole;
// - ?compare= runs another run beside, at the same scale, with the
//   differences of the final costs;
// - copy link hands the clipboard the address of the run and the picture
//   shown, which opened again shows them;
// - ?embed=1 shows the picture and its controls only, and fits its frame;
// - axe-core finds no violation among the sliders, handles and the run
//   beside.
// PURSUIT is the native pursuit program, EXPECTED_PICTURES the native tool
// that writes a search's pictures.
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { axe_violations, in_browsers } = require('./browser');

const [site, native, expected_tool, browser_name = 'chromium'] = process.argv.slice(2);
const run_timeout_ms = 240000;
let failures = 0;

function check(ok, what, detail) {
  console.log(`${ok ? 'ok' : 'not ok'} - ${browser_name}: ${what}${ok || !detail ? '' : ': ' + detail}`);
  if (!ok) failures++;
}

// What `pursuit run gridsweep SETTINGS` prints, and its final picture's pixels.
function native_run(settings) {
  const text = execFileSync(native, ['run', 'gridsweep', ...settings, '--no-window', '--no-pause'],
                            { encoding: 'utf8' });
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pictures-'));
  execFileSync(expected_tool, ['gridsweep', dir, '-1', '--', ...settings]);
  const bytes = fs.readFileSync(path.join(dir, 'gridsweep--1.rgb'));
  fs.rmSync(dir, { recursive: true });
  return { text, pixels: Array.from(new Uint32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4)) };
}

// What the page shows: its state, address, transcript, picture and more.
const shown = () => {
  const root = document.documentElement, $ = (id) => document.getElementById(id);
  const d = $('picture').getContext('2d').getImageData(0, 0, 640, 480).data;
  const pixels = new Array(640 * 480);
  for (let i = 0; i < pixels.length; i++) pixels[i] = d[4 * i] << 16 | d[4 * i + 1] << 8 | d[4 * i + 2];
  return { state: root.dataset.state, error: root.dataset.error || '', picture: root.dataset.picture,
           search: location.search, text: $('transcript').textContent, pixels,
           alert: $('alert').textContent, play: $('play').disabled, slider: $('slider').disabled,
           invalid: [...document.querySelectorAll('[aria-invalid=true]')].map((e) => e.id),
           beside: [...document.querySelectorAll('.field-error')].map((e) => e.textContent) };
};

// Waits until the page has run what the address asks and shows its end.
async function settled(page, wanted) {
  await page.waitForFunction((w) => {
    const at = new URLSearchParams(location.search), root = document.documentElement;
    return Object.entries(w).every(([n, v]) => at.get(n) === v) &&
      root.dataset.state !== 'running';
  }, { timeout: run_timeout_ms }, wanted);
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  return page.evaluate(shown);
}

function same_pixels(seen, want) {
  let wrong = 0;
  for (let i = 0; i < want.length; i++) wrong += seen[i] !== want[i];
  return wrong;
}

async function sliders_and_refusals(browser, address) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 900 });
  await page.goto(`${address}/?program=gridsweep&nmax=5`);
  await settled(page, { nmax: '5' });

  // Three steps of rho's slider from the keyboard, one after another: each
  // reruns, the newest wins.
  await page.focus('#slide-rho');
  for (let i = 0; i < 3; i++) await page.keyboard.press('ArrowRight');
  const moved = await settled(page, { rho: '0.03' });
  const want = native_run(['--rho', '0.03', '--nmax', '5']);
  const field = await page.$eval('#set-rho', (e) => e.value);
  check(moved.state === 'done' && field === '0.03' && moved.text === want.text,
        'a slider moved reruns at once: the address and field follow, the transcript is pursuit run\'s',
        `${moved.state} ${moved.search} ${field}`);
  check(same_pixels(moved.pixels, want.pixels) === 0,
        'the slider\'s run ends on pursuit run\'s exact picture',
        `${same_pixels(moved.pixels, want.pixels)} pixels differ`);

  // A refused setting, asked in the page: said, and the run before kept.
  await page.$eval('#set-rho', (e) => { e.value = 'abc'; });
  await page.focus('#set-rho');
  await page.keyboard.press('Enter');
  const refused = await settled(page, { rho: 'abc' });
  check(refused.state === 'error' && /^Not run: rho is not a number: 'abc'/.test(refused.error) &&
        refused.alert === refused.error && refused.invalid.join() === 'set-rho' &&
        refused.beside.length === 1 && refused.text === moved.text &&
        refused.picture === moved.picture && !refused.play && !refused.slider &&
        same_pixels(refused.pixels, want.pixels) === 0,
        'a setting refused in the page: said at the top and beside its field, the run before kept',
        JSON.stringify({ ...refused, pixels: undefined, text: refused.text.length }));

  // The next good run takes the refusal back.
  await page.$eval('#set-rho', (e) => { e.value = '0.5'; });
  await page.focus('#set-rho');
  await page.keyboard.press('Enter');
  const mended = await settled(page, { rho: '0.5' });
  const want_mended = native_run(['--rho', '0.5', '--nmax', '5']);
  check(mended.state === 'done' && mended.error === '' && mended.alert === '' &&
        mended.invalid.length === 0 && mended.beside.length === 0 && mended.text === want_mended.text,
        'the next good run takes the refusal back', JSON.stringify({ ...mended, pixels: undefined }));

  // Back twice: the refused settings again, then the slider's run.
  await page.evaluate(() => history.back());
  const back1 = await settled(page, { rho: 'abc' });
  await page.evaluate(() => history.back());
  const back2 = await settled(page, { rho: '0.03' });
  const field2 = await page.$eval('#set-rho', (e) => e.value);
  await page.evaluate(() => history.forward());
  const forward = await settled(page, { rho: 'abc' });
  check(back1.state === 'error' && back2.state === 'done' && back2.text === want.text &&
        field2 === '0.03' && forward.state === 'error',
        'Back and Forward rerun what the address says, the panel following',
        JSON.stringify([back1.state, back2.state, field2, forward.state]));
  await page.close();
}

// The evader's start dragged with the mouse to a point of the picture: the
// run starts there (its first picture's evader within a pixel of the drop)
// and is pursuit run's for the settings the panel shows; the pursuer's
// heading turned with the keyboard on its focused handle.
async function dragged(browser, address) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 900 });
  await page.goto(`${address}/?program=gridsweep&nmax=5`);
  await settled(page, { nmax: '5' });
  const centre = (id) => page.$eval(id, (e) => { const r = e.getBoundingClientRect();
                                                 return [r.left + r.width / 2, r.top + r.height / 2]; });
  const [hx, hy] = await centre('#handle-evader');
  const drop = [Math.round(hx) + 53, Math.round(hy) - 31];  // whole pixels, as every browser reports them
  await page.mouse.move(hx, hy);
  await page.mouse.down();
  await page.mouse.move(...drop, { steps: 6 });
  await page.mouse.up();
  await page.waitForFunction(() => new URLSearchParams(location.search).get('evader') !== null,
                             { timeout: 10000 });
  const after = await settled(page, { nmax: '5' });
  const evader = await page.$eval('#set-evader', (e) => e.value);
  const found = await page.evaluate((dx, dy) => {
    const box = document.getElementById('view').getBoundingClientRect(), s = box.width / 640;
    const world = [((dx - box.left) / s - 350.5) / 25, (350.5 - (dy - box.top) / s) / 25];
    const start = points_of(0, 8)[0];
    return { world, start, off: Math.hypot(world[0] - start[0], world[1] - start[1]) * 25 };
  }, ...drop);
  const [nx, ny] = await centre('#handle-evader');
  const want = native_run(['--evader', evader, '--nmax', '5']);
  check(after.state === 'done' && new URLSearchParams(after.search).get('evader') === evader &&
        found.off <= 1 && Math.hypot(nx - drop[0], ny - drop[1]) <= 1.5 && after.text === want.text,
        'the evader dragged: the run starts where it was dropped, and is pursuit run\'s',
        JSON.stringify({ evader, found, handle: [nx, ny], drop }));

  await page.focus('#handle-heading');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowLeft');
  const turned = await settled(page, { pursuer: '0,0,0.1' });
  const want_turned = native_run(['--evader', evader, '--pursuer', '0,0,0.1', '--nmax', '5']);
  check(turned.state === 'done' && turned.text === want_turned.text,
        'the pursuer\'s heading turned from the keyboard on its handle', turned.search);
  await page.close();

  // On a phone, the pursuer's start moved by a finger: in Chromium, since
  // Firefox ESR's WebDriver BiDi fails to make touches (input.performActions
  // says NS_ERROR_ILLEGAL_VALUE); both take the same pointer events.
  if (browser_name !== 'chromium') return;
  const phone = await browser.newPage();
  await phone.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
  await phone.goto(`${address}/?program=gridsweep&nmax=5`);
  await settled(phone, { nmax: '5' });
  const [tx, ty] = await phone.$eval('#handle-pursuer', (e) => { const r = e.getBoundingClientRect();
                                                                return [r.left + r.width / 2, r.top + r.height / 2]; });
  await phone.touchscreen.touchStart(Math.round(tx), Math.round(ty));
  await phone.touchscreen.touchMove(Math.round(tx) + 20, Math.round(ty) - 15);
  await phone.touchscreen.touchMove(Math.round(tx) + 40, Math.round(ty) - 30);
  await phone.touchscreen.touchEnd();
  await phone.waitForFunction(() => new URLSearchParams(location.search).get('pursuer') !== null,
                              { timeout: 10000 });
  const touched = await settled(phone, { nmax: '5' });
  const pursuer = new URLSearchParams(touched.search).get('pursuer');
  const [x1, y1] = pursuer.split(',').map(Number);
  const want_touched = native_run(['--pursuer', pursuer, '--nmax', '5']);
  check(touched.state === 'done' && x1 > 0 && y1 > 0 && touched.text === want_touched.text,
        'on a phone, the pursuer dragged by a finger', pursuer);
  await phone.close();
}

// A run stopped (by a hook, after its fourth line) goes on: its transcript is
// then pursuit run's whole, no line twice; a sweep stopped after its third
// point goes on, and its CSV is pursuit sweep's.
async function going_on(browser, address) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => { window.page_test_stop_at_line = 4; });
  await page.goto(`${address}/?program=gridsweep&nmax=12`);
  const stopped = await settled(page, { nmax: '12' });
  const lines = stopped.text.split('\n').length - 1;
  await page.evaluate(() => { window.page_test_stop_at_line = 0; document.getElementById('go-on').click(); });
  const whole = await settled(page, { nmax: '12' });
  const want = native_run(['--nmax', '12']);
  check(stopped.state === 'stopped' && lines === 4 && whole.state === 'done' && whole.text === want.text &&
        same_pixels(whole.pixels, want.pixels) === 0,
        'a stopped run goes on to pursuit run\'s whole transcript and picture',
        `${stopped.state} after ${lines} lines, then ${whole.state}`);

  await page.evaluate(() => {
    window.page_test_sweep_stop_at = 3;
    window.saved = [];
    URL.createObjectURL = (blob) => { blob.text().then((t) => window.saved.push(t)); return 'blob:'; };
    HTMLAnchorElement.prototype.click = () => {};
    const set = { vary: 'rho', from: '0', to: '1', count: '12', vary2: '' };
    for (const [id, v] of Object.entries(set)) document.getElementById(id).value = v;
    document.getElementById('sweep-run').click();
  });
  await page.waitForFunction(() => document.documentElement.dataset.sweep === 'stopped',
                             { timeout: run_timeout_ms });
  const found = await page.evaluate(() => window.sweep_results.filter(Boolean).length);
  await page.evaluate(() => { window.page_test_sweep_stop_at = 0; document.getElementById('sweep-go-on').click(); });
  await page.waitForFunction(() => document.documentElement.dataset.sweep !== 'running',
                             { timeout: run_timeout_ms });
  await page.evaluate(() => document.getElementById('sweep-save').click());
  await page.waitForFunction(() => window.saved.length > 0, { timeout: 10000 });
  const csv = await page.evaluate(() => window.saved[0]);
  const want_csv = execFileSync(native, ['sweep', 'gridsweep', '--nmax', '12', '--vary', 'rho=0:1:12'],
                                { encoding: 'utf8' });
  check(found === 3 && csv === want_csv, 'a stopped sweep goes on to pursuit sweep\'s CSV',
        `${found} points at the stop; ${csv.length} bytes, not ${want_csv.length}`);
  await page.close();
}

// ?compare=: the run beside is pursuit run's for its settings, its final
// picture exact and as wide as the page's own, and each final cost's
// difference the printed figures' exactly.
async function side_by_side(browser, address) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 900 });
  await page.goto(`${address}/?program=gridsweep&nmax=5&compare=${encodeURIComponent('rho=0.5&nmax=5')}`);
  const a = await settled(page, { nmax: '5' });
  await page.waitForFunction(() => document.documentElement.dataset.compare === 'done',
                             { timeout: run_timeout_ms });
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const b = await page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const d = $('picture-b').getContext('2d').getImageData(0, 0, 640, 480).data;
    const pixels = new Array(640 * 480);
    for (let i = 0; i < pixels.length; i++) pixels[i] = d[4 * i] << 16 | d[4 * i + 1] << 8 | d[4 * i + 2];
    return { text: $('transcript-b').textContent, pixels,
             widths: [$('picture').getBoundingClientRect().width, $('picture-b').getBoundingClientRect().width],
             rows: [...$('differences').tBodies[0].rows].map((r) => [...r.cells].map((c) => c.textContent)) };
  });
  const want_a = native_run(['--nmax', '5']), want_b = native_run(['--rho', '0.5', '--nmax', '5']);
  // The final costs as printed, in millionths, and their differences.
  const finals = (text) => /\nsl1=(\S+) sl2=(\S+)/.exec(text.slice(text.indexOf('\n\n'))).slice(1);
  const millionths = (t) => Math.round(Number(t) * 1e6);
  const fa = finals(want_a.text), fb = finals(want_b.text);
  const want_rows = ['sl1', 'sl2'].map((name, i) =>
    [name, fa[i], fb[i], ((millionths(fa[i]) - millionths(fb[i])) / 1e6).toFixed(6)]);
  check(a.text === want_a.text && b.text === want_b.text && same_pixels(b.pixels, want_b.pixels) === 0 &&
        Math.abs(b.widths[0] - b.widths[1]) <= 1 && JSON.stringify(b.rows) === JSON.stringify(want_rows),
        'two runs side by side: the other pursuit run\'s, at the same scale, the costs\' differences exact',
        JSON.stringify({ widths: b.widths, rows: b.rows, want_rows }));
  const violations = await axe_violations(page);
  check(violations.length === 0, 'the sliders, handles and the run beside: axe-core finds no violation',
        violations.join('; '));
  await page.close();
}

async function copy_link(browser, address) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(navigator, 'clipboard', {
      value: { writeText: (text) => { window.copied = text; return Promise.resolve(); } },
    });
  });
  await page.goto(`${address}/?program=gridsweep&nmax=5&v2=2.5`);
  const ran = await settled(page, { nmax: '5' });
  await page.focus('#view');
  for (const key of ['Home', 'ArrowRight', 'ArrowRight']) await page.keyboard.press(key);
  await page.click('#copy-link');
  await page.waitForFunction(() => window.copied, { timeout: 10000 });
  const copied = await page.evaluate(() => [window.copied, document.getElementById('link-status').textContent]);
  const again = await browser.newPage();
  await again.goto(copied[0]);
  const opened = await settled(again, { nmax: '5' });
  check(/[?&]picture=3(&|$)/.test(copied[0]) && /v2=2.5/.test(copied[0]) && copied[1] === 'link copied' &&
        opened.picture === '3' && opened.text === ran.text,
        'copy link: the address of the run and the picture shown, which opens them again',
        JSON.stringify(copied));
  await again.close();
  await page.close();
}

async function embedded(browser, address) {
  const page = await browser.newPage();
  await page.setViewport({ width: 680, height: 560 });
  await page.goto(`${address}/?program=gridsweep&nmax=5&embed=1`);
  await settled(page, { nmax: '5' });
  const seen = await page.evaluate(() => {
    // Shown: laid out larger than a pixel (the header stays, a pixel wide, for screen readers).
    const shows = (sel) => { const e = document.querySelector(sel), r = e && e.getBoundingClientRect();
                             return !!r && r.width > 1 && r.height > 1; };
    return { hidden: ['header', '#side', '#transcript-panel', '.keys'].filter(shows),
             shown: ['#view', '#controls', '#shown', '#full-page'].filter((s) => !shows(s)),
             fits: document.documentElement.scrollHeight <= innerHeight &&
                   document.documentElement.scrollWidth <= innerWidth,
             whole: document.getElementById('full-page').getAttribute('href') };
  });
  check(seen.hidden.length === 0 && seen.shown.length === 0 && seen.fits &&
        seen.whole === '?program=gridsweep&nmax=5',
        '?embed=1: the picture and its controls only, fitting the frame', JSON.stringify(seen));
  const violations = await axe_violations(page);
  check(violations.length === 0, '?embed=1: axe-core finds no violation', violations.join('; '));
  await page.close();
}

function main() {
  return in_browsers(site, browser_name,
                     [sliders_and_refusals, dragged, going_on, side_by_side, copy_link, embedded]);
}

main().then(() => process.exit(failures ? 1 : 0), (e) => {
  console.log(`not ok - ${browser_name}: ${e.message}`);
  process.exit(1);
});
