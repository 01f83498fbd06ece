// The web page in a headless browser:
//   node page_test.js SITE PROGRAM EXPECTED_PICTURES TRANSCRIPTS BROWSER
// serves SITE on 127.0.0.1, opens ?program=PROGRAM in BROWSER (chromium or
// firefox) and checks what a user sees: the page is done only once the final
// picture is shown, the transcript pane is the program's output byte for
// byte, the canvas holds the final picture's exact pixels, the slider's
// pictures are those the native search drew then (for gridsweep) with the
// figures it had then, the keys move through them, axe-core finds no
// violation with the overlay off or on, ?picture=3 shows picture 3 exactly, and
// the page meets no error. EXPECTED_PICTURES is the native tool that writes
// those pictures and steps; TRANSCRIPTS the folder of the runs without a window.
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve, launch, axe_violations } = require('./browser');

const [site, program, expected_tool, transcripts, browser_name = 'chromium'] = process.argv.slice(2);
const run_timeout_ms = 180000;
let failures = 0;

function check(ok, what, detail) {
  console.log(`${ok ? 'ok' : 'not ok'} - ${program} in ${browser_name}: ${what}${ok || !detail ? '' : ': ' + detail}`);
  if (!ok) failures++;
}

// The native search's picture after nmax iterations (-1: the whole search),
// and its trial step then as the console prints it.
function native_picture(nmax) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pictures-'));
  const said = execFileSync(expected_tool, [program, dir, String(nmax)], { encoding: 'utf8' });
  const file = path.join(dir, `${program}-${nmax}.rgb`);
  const bytes = fs.readFileSync(file);
  fs.rmSync(dir, { recursive: true });
  const pixels = Array.from(new Uint32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4));
  pixels.dp = said.trim().split(' ')[1];
  return pixels;
}

// The figures the page gives for the picture of native step dp and console
// line: "dp=D  sl1=A  sl2=B ..." with each field as the line prints it.
function figures(dp, line) {
  const fields = line.replace(/^rho=\S+ (s=\S+ dp=\S+\n)?/, '').split(/ +/).filter(Boolean);
  return ['dp=' + dp, ...fields].join('  ');
}

function difference(seen, expected) {
  if (seen.length !== expected.length) return `${seen.length} pixels, not ${expected.length}`;
  let wrong = 0, first = -1;
  for (let i = 0; i < seen.length; i++)
    if (seen[i] !== expected[i] && wrong++ === 0) first = i;
  return wrong === 0 ? '' :
    `${wrong} pixels differ, the first at (${first % 640}, ${Math.floor(first / 640)})`;
}

const canvas_pixels = () => {
  const d = document.getElementById('picture').getContext('2d').getImageData(0, 0, 640, 480).data;
  const out = new Array(640 * 480);
  for (let i = 0; i < out.length; i++) out[i] = d[4 * i] << 16 | d[4 * i + 1] << 8 | d[4 * i + 2];
  return out;
};
const shown_number = () => {
  const m = /^picture (\d+) of (\d+)/.exec(document.getElementById('shown').textContent);
  return m ? [+m[1], +m[2]] : [0, 0];
};
const next_frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));

// The page's state at the moment data-state first changes from running:
// what it says it shows then.
function watch_the_end() {
  new MutationObserver(() => {
    const root = document.documentElement;
    if (root.dataset.state !== 'running' && !window.seen_at_the_end)
      window.seen_at_the_end = [root.dataset.state, document.getElementById('shown').textContent];
  }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-state'] });
}

async function main() {
  const { server, address } = await serve(site);
  const browser = await launch(browser_name);
  try {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(watch_the_end);
    const errors = [];
    page.on('console', (m) => { if (m.type() === 'error') errors.push('console: ' + m.text()); });
    page.on('pageerror', (e) => errors.push('page: ' + e.message));
    page.on('requestfailed', (r) => errors.push('request failed: ' + r.url()));
    page.on('response', (r) => { if (r.status() >= 400) errors.push(`${r.status()}: ${r.url()}`); });

    await page.goto(`${address}/?program=${program}`);
    await page.waitForFunction(() => document.documentElement.dataset.state !== 'running',
                               { timeout: run_timeout_ms });
    const state = await page.evaluate(() => [document.documentElement.dataset.state,
                                             document.documentElement.dataset.status]);
    check(state[0] === 'done' && state[1] === '0', 'ends done with status 0', state.join(' '));
    const at_the_end = await page.evaluate(() => window.seen_at_the_end);
    check(at_the_end && /^picture (\d+) of \1: the final picture$/.test(at_the_end[1]),
          'is done only once the final picture is shown', at_the_end && at_the_end.join(': '));

    const whole = fs.readFileSync(path.join(transcripts, program + '.txt'), 'utf8');
    const windowed = whole.slice(whole.indexOf('\n') + 1);  // no error line: the page is its window
    const text = await page.$eval('#transcript', (e) => e.textContent);
    check(text === windowed, 'the transcript pane is the program\'s output byte for byte',
          `${text.length} characters, not ${windowed.length}`);

    await page.evaluate(next_frames);
    const final_difference = difference(await page.evaluate(canvas_pixels), native_picture(-1));
    check(final_difference === '', 'the canvas holds the final picture', final_difference);

    const [, count] = await page.evaluate(shown_number);
    // Picture k is the head of iteration k (the start point is the first):
    // the native search stopped after k - 1 iterations leaves it, with its
    // step. Its figures are those of its console line: line k, the final
    // picture's the end's.
    const lines = windowed.slice(0, windowed.indexOf('\n\n')).split('\n');
    const sample = program === 'gridsweep' ? [0, 1, 2, 50, 100, count - 1] : [0, 1, count - 1];
    for (const k of sample) {
      await page.$eval('#slider', (s, v) => {
        s.value = String(v);
        s.dispatchEvent(new Event('input'));
      }, k + 1);
      await page.evaluate(next_frames);
      const expected = native_picture(k === count - 1 ? -1 : Math.max(k - 1, 0));
      const seen = await page.evaluate(canvas_pixels);
      check(difference(seen, expected) === '', `the slider's picture ${k + 1} of ${count}`,
            difference(seen, expected));
      const line = k === count - 1 ? lines.slice(k).join('\n') : lines[k];
      const shown = await page.$eval('#figures', (e) => e.textContent);
      check(shown === figures(expected.dp, line), `picture ${k + 1}'s figures`,
            `${shown}, not ${figures(expected.dp, line)}`);
      const marked = await page.$$eval('#transcript span.marked', (m) => m.map((e) => e.textContent));
      check(marked.join('') === (k === count - 1 ? lines.slice(k).join('\n') : line) + '\n',
            `picture ${k + 1}'s line is marked in the transcript`, marked.join(''));
    }

    // The window's keys move through the pictures, with the picture focused
    // and with the slider focused (whose own keys would not play).
    for (const focused of ['#view', '#slider']) {
      await page.focus(focused);
      const after = async (key) => {
        await page.keyboard.press(key);
        await page.evaluate(next_frames);
        return (await page.evaluate(shown_number))[0];
      };
      check(await after('Home') === 1, `Home shows the first picture (${focused} focused)`);
      check(await after('ArrowRight') === 2, `Right shows the next one (${focused} focused)`);
      check(await after('ArrowLeft') === 1, `Left shows the one before (${focused} focused)`);
      check(await after('End') === count, `End shows the final one (${focused} focused)`);
      await page.keyboard.press(' ');  // on the final picture: plays from the first
      const playing = await page.waitForFunction(() => {
        const m = /^picture (\d+)/.exec(document.getElementById('shown').textContent);
        return m && +m[1] > 1 && +m[1] < 5;
      }, { timeout: 10000 }).then(() => true, () => false);
      check(playing, `Space on the final picture plays from the first (${focused} focused)`);
      await page.keyboard.press(' ');
      await page.evaluate(next_frames);
      const paused_at = (await page.evaluate(shown_number))[0];
      await new Promise((r) => setTimeout(r, 400));  // four steps of a replay that still played
      check((await page.evaluate(shown_number))[0] === paused_at,
            `Space again pauses (${focused} focused)`);
    }

    for (const overlay of [false, true]) {
      await page.$eval('#show-overlay', (box, on) => {
        if (box.checked !== on) box.click();
      }, overlay);
      await page.evaluate(next_frames);
      const found = await axe_violations(page);
      check(found.length === 0, `axe-core finds no violation, the overlay ${overlay ? 'on' : 'off'}`,
            found.join('; '));
    }

    // The address names a picture: that one is shown, exactly, once drawn.
    await page.goto(`${address}/?program=${program}&picture=3`);
    await page.waitForFunction(() => document.documentElement.dataset.state !== 'running',
                               { timeout: run_timeout_ms });
    await page.evaluate(next_frames);
    const third = difference(await page.evaluate(canvas_pixels), native_picture(1));
    const number = await page.evaluate(() => document.documentElement.dataset.picture);
    check(third === '' && number === '3', '?picture=3 shows picture 3 exactly', `${number}: ${third}`);

    check(errors.length === 0, 'the page meets no error', errors.join('; '));
  } finally {
    await browser.close();
    server.kill();
  }
}

main().then(() => process.exit(failures ? 1 : 0), (e) => {
  console.log(`not ok - ${program}: ${e.message}`);
  process.exit(1);
});
