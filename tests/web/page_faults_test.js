// What a user meets on the page beside a plain run, in a headless browser:
//   node page_faults_test.js SITE BROWSER
// (PAGE_GROUPS=name,name runs only the groups named: the functions below.)
// - where the page cannot run (file://, no Worker, no WebAssembly, an unknown
//   program, a worker or a program that cannot be loaded) it says why at the
//   top, sets data-state error with data-error, and leaves its controls off
//   (save among them: there is no picture to save);
// - the keyboard: Space and Enter switch the overlay's box, O and W the
//   views; keys with Alt, Ctrl or Shift, and keys outside the picture, are
//   the browser's (End scrolls the page);
// - the run's end leaves the user's picture shown, and the overlay marks a
//   path's end where it ends, not where it leaves the picture;
// - on a phone (upright and turned), at a desk (at 200 % zoom too) and on a
//   large screen every control is on screen, the picture's controls above
//   the fold, touch targets 44 px at least, nothing scrolls sideways, and on
//   the large screen the picture grows;
// - with no program chosen, the page welcomes with the three programs, each a
//   link that runs it, and shows none of the run's empty panels;
// - a run that would go on for ever, and a sweep, stop at the click of their
//   stop buttons, and what they found so far stays;
// - on a phone, a tap on a transcript line or on the plot brings the picture
//   it shows into view;
// - a screen reader hears every field by a name of its own, and the picture's
//   and the plot's descriptions follow the shown picture; the costs are there
//   as a table too;
// - with a dark theme asked for, the page and its plot are dark, and still
//   readable (axe-core's contrast checks among the rest);
// - a setting the program refuses is said at the top and beside its field, in
//   the page's words, the field marked invalid, the controls off; after Back,
//   the settings panel shows what that run used;
// - the canvases beside the picture are drawn at the screen's pixels, their
//   text legible on a phone;
// - once loaded, the page works with its server gone.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve, axe_violations, in_browsers } = require('./browser');

const [site, browser_name = 'chromium'] = process.argv.slice(2);
const run_timeout_ms = 240000;
let failures = 0;

function check(ok, what, detail) {
  console.log(`${ok ? 'ok' : 'not ok'} - ${browser_name}: ${what}${ok || !detail ? '' : ': ' + detail}`);
  if (!ok) failures++;
}

const next_frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
const state_of = () => {
  const root = document.documentElement;
  return { state: root.dataset.state, error: root.dataset.error || '', picture: root.dataset.picture,
           alert: document.getElementById('alert').textContent,
           alert_top: document.getElementById('alert').getBoundingClientRect().top,
           save: document.getElementById('save').disabled,
           play: document.getElementById('play').disabled };
};

async function until_settled(page) {
  await page.waitForFunction(() => document.documentElement.dataset.state !== 'running',
                             { timeout: run_timeout_ms });
  await page.evaluate(next_frames);
  return page.evaluate(state_of);
}

// A copy of the site without the files named.
function site_without(...names) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'site-'));
  for (const f of fs.readdirSync(site))
    if (!names.includes(f) && fs.statSync(path.join(site, f)).isFile())
      fs.copyFileSync(path.join(site, f), path.join(dir, f));
  return dir;
}

// The page cannot run: it says so at the top, with the reason, and its
// controls are off.
async function cannot_run(browser, what, address, reason, before) {
  const page = await browser.newPage();
  if (before) await page.evaluateOnNewDocument(before);
  await page.goto(address);
  const s = await until_settled(page);
  check(s.state === 'error' && reason.test(s.error) && s.alert === s.error && s.alert_top < 200 &&
        s.save && s.play, `${what}: says why at the top, controls off`, JSON.stringify(s));
  await page.close();
}

async function faults(browser, address) {
  await cannot_run(browser, 'an unknown program', `${address}/?program=nope`, /no program named nope/);
  await cannot_run(browser, 'a program named in capitals', `${address}/?program=GridSweep`,
                   /no program named GridSweep/);
  await cannot_run(browser, 'a page opened from file://',
                   `file://${path.resolve(site)}/index.html?program=gridsweep`, /served over http/);
  await cannot_run(browser, 'a browser without Worker', `${address}/?program=gridsweep`,
                   /no Web Workers/, () => { delete window.Worker; });
  await cannot_run(browser, 'a browser without WebAssembly', `${address}/?program=gridsweep`,
                   /no WebAssembly/, () => { delete window.WebAssembly; });
  for (const [missing, reason] of [['worker.js', /could not start/],
                                   ['gridsweep.wasm', /gridsweep\.wasm could not be loaded \(HTTP 404\)/]]) {
    const partial = site_without(missing);
    const { server, address: at } = await serve(partial);
    await cannot_run(browser, `a site without ${missing}`, `${at}/?program=gridsweep`, reason);
    server.kill();
    fs.rmSync(partial, { recursive: true });
  }
}

// The keys of a finished gridsweep page.
async function keys(browser, address) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto(`${address}/?program=gridsweep`);
  await until_settled(page);
  const picture = () => page.evaluate(() => document.documentElement.dataset.picture);
  const overlay = () => page.$eval('#show-overlay', (b) => b.checked);
  const world = () => page.$eval('#show-world', (b) => b.checked);

  await page.focus('#show-overlay');
  await page.keyboard.press(' ');
  await page.evaluate(next_frames);
  check(await overlay() && await page.$eval('#overlay', (c) => !c.hidden) && await picture() === '102',
        'Space on the overlay\'s box switches it on (and plays nothing)');
  await page.keyboard.press('Enter');
  await page.evaluate(next_frames);
  check(!await overlay(), 'Enter on the overlay\'s box switches it off');

  await page.focus('#view');
  await page.keyboard.press('o');
  await page.keyboard.press('w');
  await page.evaluate(next_frames);
  check(await overlay() && await world() && await page.$eval('#world', (c) => !c.hidden),
        'O and W on the picture switch the overlay and the whole world on');
  await new Promise((r) => setTimeout(r, 400));  // the address follows within 250 ms
  const kept = await page.evaluate(() => location.search);
  check(/overlay=1/.test(kept) && /world=1/.test(kept) && /picture=102/.test(kept),
        'the address keeps the view', kept);
  await page.keyboard.press('o');
  await page.keyboard.press('w');

  // Keys with modifiers are the browser's: the picture stays and the event
  // is left as it came.
  await page.keyboard.press('Home');
  await page.keyboard.press('ArrowRight');
  await page.evaluate(() => {
    window.prevented = [];
    window.addEventListener('keydown', (e) => {
      if (!['Control', 'Shift', 'Alt'].includes(e.key)) window.prevented.push(e.defaultPrevented);
    });
  });
  for (const [modifier, key] of [['Control', 'Home'], ['Shift', ' '], ['Alt', 'ArrowRight'],
                                 ['Control', 'End']]) {
    await page.keyboard.down(modifier);
    await page.keyboard.press(key);
    await page.keyboard.up(modifier);
  }
  await page.evaluate(next_frames);
  const prevented = await page.evaluate(() => window.prevented);
  check(await picture() === '2' && prevented.length === 4 && !prevented.includes(true),
        'keys with Ctrl, Shift or Alt are left to the browser', `picture ${await picture()}, ${prevented}`);

  // Outside the picture End is the page's: it scrolls, the picture stays.
  await page.evaluate(() => { document.activeElement.blur(); window.scrollTo(0, 0); });
  await page.keyboard.press('End');
  await page.waitForFunction(() => window.scrollY > 0, { timeout: 5000 }).catch(() => {});
  check(await page.evaluate(() => window.scrollY) > 0 && await picture() === '2',
        'End outside the picture scrolls the page');
  await page.close();
}

// The user's picture at the end, held there by the page's test hook until
// the user has moved.
async function the_end_leaves_the_users_picture(browser, address) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => { window.page_test_hold_end = true; });
  await page.goto(`${address}/?program=planesweep`);
  await page.waitForFunction(() => window.page_test_release_end, { timeout: run_timeout_ms });
  await page.focus('#view');
  await page.keyboard.press('Home');
  await page.evaluate(next_frames);
  const before = await page.evaluate(() => document.documentElement.dataset.state);
  await page.evaluate(() => window.page_test_release_end());
  const s = await until_settled(page);
  const shown = await page.$eval('#shown', (e) => e.textContent);
  check(before === 'running' && s.state === 'done' && s.picture === '1' &&
        shown === 'picture 1 of 375: the start point',
        'Home during the run: the end leaves picture 1 shown', `${before}, ${JSON.stringify(s)}, ${shown}`);
  await page.close();
}

// gridsweep's final picture: the evader leaves through the bottom edge. The
// overlay puts no end mark there, and an arrowhead at the edge.
async function the_end_mark(browser, address) {
  const page = await browser.newPage();
  await page.goto(`${address}/?program=gridsweep&overlay=1`);
  await until_settled(page);
  const found = await page.evaluate(() => {
    const exact = document.getElementById('picture').getContext('2d').getImageData(0, 0, 640, 480).data;
    const over = document.getElementById('overlay').getContext('2d').getImageData(0, 0, 640, 480).data;
    const grey = (d, i) => d[4 * i] === 128 && d[4 * i + 1] === 128 && d[4 * i + 2] === 128 && d[4 * i + 3] > 0;
    let exit = -1;
    for (let x = 0; x < 640; x++) if (grey(exact, 479 * 640 + x)) exit = x;
    let square = 0, edge = 0;
    for (let x = exit - 4; x <= exit + 4; x++) square += grey(over, 475 * 640 + x);
    for (let y = 455; y < 480; y++) for (let x = 0; x < 640; x++) edge += grey(over, y * 640 + x);
    return { exit, square, edge };
  });
  check(found.exit >= 0 && found.square < 9 && found.edge > 8,
        'the overlay marks no end where the evader leaves the picture, and points beyond',
        JSON.stringify(found));
  await page.close();
}

// Every control on screen, touch targets 44 px at least, no sideways scroll.
async function layouts(browser, address) {
  const sizes = [{ width: 390, height: 844, isMobile: true, hasTouch: true, name: 'a phone' },
                 { width: 844, height: 390, isMobile: true, hasTouch: true, name: 'a phone turned' },
                 { width: 740, height: 360, isMobile: true, hasTouch: true, name: 'a small phone turned' },
                 { width: 640, height: 400, name: 'a desk at 200 % zoom' },
                 { width: 1280, height: 800, name: 'a desk' },
                 { width: 2560, height: 1440, name: 'a large screen' }];
  for (const size of sizes) {
    const page = await browser.newPage();
    await page.setViewport(size);
    await page.goto(`${address}/?program=chauffeur`);
    await until_settled(page);
    const seen = await page.evaluate(() => {
      const W = document.documentElement.clientWidth, H = window.innerHeight;
      const wrong = [];
      const targets = document.querySelectorAll(
        '#picker a, #controls button, #slider, label.check, #speed, #compare-with, #save, #save-transcript');
      for (const e of targets) {
        const r = e.getBoundingClientRect();
        if (r.left < 0 || r.right > W) wrong.push(`${e.id || e.textContent.trim()} off screen`);
        if (r.height < 44 || (e.tagName === 'BUTTON' && r.width < 44))
          wrong.push(`${e.id || e.textContent.trim()} ${Math.round(r.width)} x ${Math.round(r.height)}`);
      }
      const view = document.getElementById('view').getBoundingClientRect();
      if (view.right > W || view.height > H) wrong.push(`the picture ${view.width} x ${view.height}`);
      const controls = document.getElementById('controls').getBoundingClientRect();
      if (controls.bottom > H) wrong.push(`the picture's controls below the fold (${controls.bottom} of ${H})`);
      if (W >= 2000 && view.width < 1200) wrong.push(`the picture only ${view.width} wide`);
      const plot = document.getElementById('plot').getBoundingClientRect();
      return { wrong, sideways: document.documentElement.scrollWidth > W,
               beside: plot.left >= view.right };
    });
    check(seen.wrong.length === 0 && !seen.sideways, `on ${size.name}: every control on screen and large enough`,
          JSON.stringify(seen));
    if (size.name === 'a desk') check(seen.beside, 'on a desk: the plot beside the picture');
    await page.close();
  }
}

// With no program chosen the page welcomes: the three programs, each a link
// that runs it, and none of the run's panels, which would be empty and do
// nothing (no button, canvas or field shows); axe-core finds no violation.
async function idle(browser, address) {
  const page = await browser.newPage();
  await page.goto(`${address}/`);
  await page.evaluate(next_frames);
  const s = await page.evaluate(() => {
    const shown = (e) => e.getClientRects().length > 0;
    const welcome = document.getElementById('welcome');
    return {
      state: document.documentElement.dataset.state,
      welcome: shown(welcome),
      links: [...welcome.querySelectorAll('a')].filter(shown).map((a) => a.getAttribute('href')),
      run_controls: [...document.querySelectorAll('main button, main canvas, main input, main select')]
        .filter(shown).map((e) => e.id || e.tagName),
    };
  });
  check(s.state === 'idle' && s.welcome && s.run_controls.length === 0 &&
        JSON.stringify(s.links) === JSON.stringify(['?program=chauffeur', '?program=gridsweep',
                                                    '?program=planesweep']),
        'no program: the welcome, and no empty panel', JSON.stringify(s));
  const violations = await axe_violations(page);
  check(violations.length === 0, 'no program: axe-core finds no violation', violations.join('; '));
  await Promise.all([page.waitForNavigation(), page.click('#welcome a[href="?program=gridsweep"]')]);
  const after = await until_settled(page);
  const welcome_after = await page.evaluate(
    () => document.getElementById('welcome').getClientRects().length > 0);
  check(after.state === 'done' && !welcome_after, 'a program picked from the welcome runs',
        JSON.stringify(after));
  await page.close();
}

// A search that would never end (dpmin 0, nmax 100,000,000) stops at once
// when stop is clicked, once it has drawn three pictures: data-state
// stopped within 100 ms, no line after it (looked at again half a second later), and its
// pictures there to go through. So does a sweep, once a point is done: its
// points stay, and no more come.
async function stopping(browser, address) {
  const page = await browser.newPage();
  await page.goto(`${address}/?program=gridsweep&dpmin=0&nmax=100000000`);
  await page.waitForFunction(() => +document.documentElement.dataset.picture >= 3,
                             { timeout: run_timeout_ms });
  const lines = () => page.$eval('#transcript', (t) => t.children.length);
  const at_stop = await page.evaluate(() => {
    const t0 = performance.now();
    document.getElementById('stop').click();
    return { state: document.documentElement.dataset.state, ms: performance.now() - t0,
             lines: document.getElementById('transcript').children.length };
  });
  await new Promise((r) => setTimeout(r, 500));
  const later = await lines();
  await page.focus('#view');
  await page.keyboard.press('Home');
  await page.evaluate(next_frames);
  const after = await page.evaluate(() => ({
    picture: document.documentElement.dataset.picture,
    stop: document.getElementById('stop').disabled,
    save: document.getElementById('save-transcript').disabled,
    status: document.getElementById('status').textContent }));
  check(at_stop.state === 'stopped' && at_stop.ms < 100 && later === at_stop.lines && after.picture === '1' &&
        after.stop && !after.save && /gridsweep: stopped after \d+ pictures/.test(after.status),
        'a run that never ends stops at the click of stop, its pictures kept',
        JSON.stringify({ at_stop, later, after }));
  await page.close();

  const sweeping = await browser.newPage();
  await sweeping.goto(`${address}/?program=gridsweep`);
  await until_settled(sweeping);
  await sweeping.evaluate(() => {
    for (const [id, v] of Object.entries({ vary: 'rho', from: '0', to: '1', count: '40' }))
      document.getElementById(id).value = v;
    document.getElementById('sweep-run').click();
  });
  await sweeping.waitForFunction(() => window.sweep_results.filter(Boolean).length >= 1,
                                 { timeout: run_timeout_ms });
  const stopped = await sweeping.evaluate(() => {
    document.getElementById('sweep-stop').click();
    return { sweep: document.documentElement.dataset.sweep,
             done: window.sweep_results.filter(Boolean).length };
  });
  await new Promise((r) => setTimeout(r, 500));
  const then = await sweeping.evaluate(() => ({
    done: window.sweep_results.filter(Boolean).length,
    status: document.getElementById('sweep-status').textContent,
    run: document.getElementById('sweep-run').disabled }));
  check(stopped.sweep === 'stopped' && stopped.done >= 1 && stopped.done < 40 &&
        then.done === stopped.done && then.status === `stopped: ${stopped.done} of 40 points` &&
        !then.run, 'a sweep stops at the click of stop, its points kept',
        JSON.stringify({ stopped, then }));
  await sweeping.close();
}

// Settings the program refuses: each said at the top (data-error too) and
// beside its field, in the page's words (rho, not --rho), the field marked
// invalid, play off, nothing in About; axe-core finds no violation.
async function refusals(browser, address) {
  const cases = [
    ['rho=abc', 'rho', "rho is not a number: 'abc'"],
    ['nmax=-1', 'nmax', 'nmax must be at least 1, not -1'],
    ['tmax=1e6', 'tmax', 'tmax above 1000 is refused'],
    ['start=1,2,3', 'start', "start takes 6 costates, px1,py1,pa1,px2,py2,pa2, not '1,2,3'"],
    ['rho=', 'rho', 'rho is empty: it takes a number'],
  ];
  for (const [setting, name, words] of cases) {
    const page = await browser.newPage();
    await page.goto(`${address}/?program=gridsweep&${setting}`);
    const s = await until_settled(page);
    const field = await page.evaluate((n) => {
      const f = document.getElementById('set-' + n);
      const why = document.getElementById(f.getAttribute('aria-describedby') || 'none');
      return { invalid: f.getAttribute('aria-invalid'), why: why ? why.textContent : null,
               value: f.value, about: document.getElementById('problem').textContent };
    }, name);
    const want = `Not run: ${words}.`;
    const ok = s.state === 'error' && s.error === want && s.alert === want && s.alert_top < 200 &&
               s.play && field.invalid === 'true' && field.why === words && field.about === '';
    check(ok, `${setting}: refused at the top and beside its field, in the page's words`,
          JSON.stringify({ s, field }));
    if (setting === 'rho=abc') {
      const violations = await axe_violations(page);
      check(violations.length === 0, 'a refused setting: axe-core finds no violation',
            violations.join('; '));
    }
    await page.close();
  }
}

// On a phone (390 x 844, touch), a tap on a transcript line far below the
// picture shows that line's picture and brings the picture into view; so
// does a tap on the plot. (Headless Firefox takes no touches through
// WebDriver BiDi: there the taps are clicks, which the page takes alike.)
async function taps_from_afar(browser, address) {
  const page = await browser.newPage();
  const touch = browser_name === 'chromium';
  await page.setViewport({ width: 390, height: 844, isMobile: touch, hasTouch: touch });
  await page.goto(`${address}/?program=gridsweep`);
  await until_settled(page);
  const in_view = () => page.evaluate(() => {
    const r = document.getElementById('view').getBoundingClientRect();
    return r.bottom > 0 && r.top < innerHeight;
  });
  const line = await page.$('#transcript span:nth-child(21)');
  await line.scrollIntoView();
  const before = await in_view();
  await (touch ? line.tap() : line.click());
  await page.evaluate(next_frames);
  const after_line = { seen: await in_view(),
                       picture: await page.evaluate(() => document.documentElement.dataset.picture) };
  const plot = await page.$('#plot');
  await plot.scrollIntoView();
  const before_plot = await in_view();
  const box = await plot.boundingBox();
  const [x, y] = [box.x + box.width * 0.5, box.y + box.height * 0.5];
  await (touch ? page.touchscreen.tap(x, y) : page.mouse.click(x, y));
  await page.evaluate(next_frames);
  const after_plot = await in_view();
  check(!before && after_line.seen && after_line.picture === '21' && !before_plot && after_plot,
        'on a phone, a tap on a transcript line or the plot brings its picture into view',
        JSON.stringify({ before, after_line, before_plot, after_plot }));
  await page.close();
}

// What a screen reader is given: the fields' names (as Chromium's
// accessibility tree gives them; Firefox's is not reached through WebDriver
// BiDi, so there the aria-label, else the label's text) all differ, the picture's and the plot's descriptions
// name the picture shown and change with it, and the costs' table holds a
// row for each point the plot draws.
async function spoken(browser, address) {
  const page = await browser.newPage();
  await page.goto(`${address}/?program=gridsweep`);
  const settled = await until_settled(page);
  if (settled.state !== 'done' || settled.picture !== '102')
    return check(false, 'a screen reader: the run ends at its picture 102', JSON.stringify(settled));
  const names = [];
  for (const id of ['from', 'to', 'count', 'from2', 'to2', 'count2', 'vary', 'vary2']) {
    if (browser_name === 'chromium') {
      const node = await page.accessibility.snapshot({ root: await page.$('#' + id) });
      names.push(node ? node.name : null);
    } else {
      names.push(await page.$eval('#' + id, (e) => e.getAttribute('aria-label') ||
                                                   e.labels[0].textContent.trim()));
    }
  }
  const described = () => page.evaluate(() => [
    document.getElementById('view').getAttribute('aria-label'),
    document.getElementById('plot').getAttribute('aria-label'),
    document.querySelectorAll('#costs-table tbody tr').length]);
  const at_end = await described();
  await page.focus('#view');
  await page.keyboard.press('Home');
  await page.evaluate(next_frames);
  const at_start = await described();
  check(new Set(names).size === names.length && names.every(Boolean) &&
        /^picture 102 of 102: the final picture; sl1=217\.386322/.test(at_end[0]) &&
        /^picture 1 of 102: the start point; sl1=226\.138290/.test(at_start[0]) &&
        /iteration 101 marked/.test(at_end[1]) && /iteration 0 marked/.test(at_start[1]) &&
        at_end[2] === 102,
        'a screen reader: every field its own name, the descriptions follow the picture, a table',
        JSON.stringify({ names, at_end, at_start }));
  await page.close();
}

// With prefers-color-scheme dark: the page's background is dark, the plot's
// text is drawn in light ink (no dark ink on it), and axe-core finds no
// violation, contrast included. A screenshot is left in SHOT_DIR when given.
async function dark(browser, address) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  if (browser_name === 'chromium')
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
  await page.goto(`${address}/?program=gridsweep`);
  await until_settled(page);
  const seen = await page.evaluate(() => {
    const luminance = (r, g, b) => (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
    const bg = getComputedStyle(document.body).backgroundColor.match(/\d+/g).map(Number);
    const canvas = document.getElementById('plot');
    const px = canvas.getContext('2d').getImageData(0, 0, canvas.width, 24).data;  // the title row
    let light = 0, dark_ink = 0;
    for (let i = 0; i < px.length; i += 4) {
      if (px[i + 3] < 200) continue;
      const l = luminance(px[i], px[i + 1], px[i + 2]);
      if (l > 0.7) light++;
      if (l < 0.3) dark_ink++;
    }
    return { background: luminance(...bg.slice(0, 3)), light, dark_ink };
  });
  check(seen.background < 0.15 && seen.light > 20 && seen.dark_ink === 0,
        'a dark theme: the page dark, the plot in light ink', JSON.stringify(seen));
  const violations = await axe_violations(page);
  check(violations.length === 0, 'a dark theme: axe-core finds no violation', violations.join('; '));
  if (process.env.SHOT_DIR)
    await page.screenshot({ path: path.join(process.env.SHOT_DIR, `dark-${browser_name}.png`) });
  await page.close();
}

// After a rerun from the settings panel, Back shows the run before with the
// settings it used, not those typed for the next.
async function back_to_a_run(browser, address) {
  const page = await browser.newPage();
  await page.goto(`${address}/?program=gridsweep&nmax=3`);
  await until_settled(page);
  await page.evaluate(() => {
    document.getElementById('set-nmax').value = '4';
    document.getElementById('settings').requestSubmit();
  });
  await page.waitForFunction(() => new URLSearchParams(location.search).get('nmax') === '4' &&
                             document.documentElement.dataset.state === 'done',
                             { timeout: run_timeout_ms });
  await page.evaluate(() => { setTimeout(() => history.back(), 50); });
  // The address's nmax: the address may carry the picture shown too, which
  // the page adds once it shows one.
  await page.waitForFunction(() => new URLSearchParams(location.search).get('nmax') === '3' &&
                             document.documentElement.dataset.state === 'done',
                             { timeout: run_timeout_ms });
  await page.evaluate(next_frames);
  const shown = await page.evaluate(() => [new URLSearchParams(location.search).get('nmax'),
                                           document.getElementById('set-nmax').value]);
  check(shown[0] === '3' && shown[1] === '3',
        'after Back, the settings panel shows what the run used', JSON.stringify(shown));
  await page.close();
}

// The canvases beside the exact picture are drawn at the screen's own pixels
// (a phone at 3 device pixels to the CSS pixel, a desk at 2): each backing
// store its box times the ratio, and the plot's title at least 9 CSS pixels
// tall in ink, where a canvas scaled down to a phone drew it at 5.
async function sharp_canvases(browser, address) {
  const sizes = [{ width: 360, height: 740, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
                   name: 'a phone' },
                 { width: 1280, height: 800, deviceScaleFactor: 2, name: 'a desk' }];
  for (const size of sizes) {
    const page = await browser.newPage();
    await page.setViewport(size);
    await page.goto(`${address}/?program=gridsweep&nmax=5&overlay=1&world=1`);
    await until_settled(page);
    await page.evaluate(() => {
      for (const [id, v] of Object.entries({ vary: 'rho', from: '0', to: '1', count: '2' }))
        document.getElementById(id).value = v;
      document.getElementById('sweep-run').click();
    });
    await page.waitForFunction(() => document.documentElement.dataset.sweep === 'done',
                               { timeout: run_timeout_ms });
    await page.evaluate(next_frames);
    const seen = await page.evaluate(() => {
      const ratio = devicePixelRatio, wrong = [];
      for (const id of ['plot', 'overlay', 'world', 'sweep-plot']) {
        const c = document.getElementById(id), box = c.getBoundingClientRect();
        if (Math.abs(c.width - Math.round(box.width * ratio)) > 1 ||
            Math.abs(c.height - Math.round(box.height * ratio)) > 1)
          wrong.push(`${id} ${c.width} x ${c.height} for ${box.width} x ${box.height}`);
      }
      const plot = document.getElementById('plot');
      const band = Math.round(24 * ratio), half = Math.round(plot.width / 2);
      const px = plot.getContext('2d').getImageData(0, 0, half, band).data;
      let rows = 0;
      for (let y = 0; y < band; y++) {
        let ink = false;
        for (let x = 0; x < half && !ink; x++) ink = px[4 * (y * half + x) + 3] > 0;
        rows += ink;
      }
      return { ratio, wrong, title: rows / ratio };
    });
    check(seen.ratio === size.deviceScaleFactor && seen.wrong.length === 0 && seen.title >= 9,
          `on ${size.name}: the canvases at the screen's pixels, their text legible`,
          JSON.stringify(seen));
    await page.close();
  }
}

// Once loaded, the page works with its server gone.
async function offline(browser) {
  const { server, address } = await serve(site);
  const page = await browser.newPage();
  await page.goto(`${address}/?program=gridsweep`);
  await until_settled(page);
  await page.evaluate(() => navigator.serviceWorker.ready);
  server.kill();
  await new Promise((r) => server.on('exit', r));
  await page.reload();
  const s = await until_settled(page);
  check(s.state === 'done' && s.picture === '102', 'works offline once loaded', JSON.stringify(s));
  await page.close();
}

function main() {
  const groups = [idle, faults, keys, the_end_leaves_the_users_picture, the_end_mark, layouts,
                  offline, stopping, refusals, back_to_a_run, dark, taps_from_afar, spoken,
                  sharp_canvases];
  return in_browsers(site, browser_name, groups, (group) => ({ dark: group === dark }));
}

main().then(() => process.exit(failures ? 1 : 0), (e) => {
  console.log(`not ok - ${browser_name}: ${e.message}`);
  process.exit(1);
});
