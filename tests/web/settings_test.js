// The page's settings and sweep view in headless Chromium or Firefox:
//   node settings_test.js SITE PURSUIT BROWSER
// opens ?program=gridsweep with settings in the address and checks that the
// transcript is what the native `pursuit run` prints for them (less the
// window's error line) and that the panel shows them; runs a sweep of one
// setting and a map of two, each point's final costs against the native
// `pursuit sweep` rows, and its saved CSV that sweep's bytes; the sweep kept
// in the address and run again from it; a map's values under the pointer
// where its labels are, a click that opens a point's run, and the same as a
// table of links; a point the
// program refuses marked while the rest go on; a sweep that cannot run says
// why, once. PURSUIT is the native pursuit program.
'use strict';
const { execFileSync } = require('child_process');
const { serve, launch } = require('./browser');

const [site, native, browser_name = 'chromium'] = process.argv.slice(2);
const run_timeout_ms = 240000;
let failures = 0;

function check(ok, what, detail) {
  console.log(`${ok ? 'ok' : 'not ok'} - settings in ${browser_name}: ${what}${ok || !detail ? '' : ': ' + detail}`);
  if (!ok) failures++;
}

// The native sweep's final costs, as the result block prints them: each the
// float's exact value to six decimals.
function native_costs(args) {
  const csv = execFileSync(native, ['sweep', 'gridsweep', ...args], { encoding: 'utf8' });
  const [header, ...rows] = csv.trim().split('\r\n');
  const names = header.split(',');
  const sl1 = names.indexOf('sl1'), sl2 = names.indexOf('sl2');
  return rows.map((row) => {
    const f = row.split(',');
    return [Math.fround(Number(f[sl1])).toFixed(6), Math.fround(Number(f[sl2])).toFixed(6)];
  });
}

// What the page hands the browser to save, caught as it does: the file's
// name and its text.
function catch_saves() {
  window.saved = [];
  const make = URL.createObjectURL;
  URL.createObjectURL = (blob) => {
    const url = make(blob);
    blob.text().then((text) => window.saved.push({ url, text }));
    return url;
  };
  const click = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function () {
    if (this.download) window.saved_names = [...(window.saved_names || []), this.download];
    else click.call(this);
  };
}

async function saved_csv(page) {
  await page.evaluate(() => document.getElementById('sweep-save').click());
  await page.waitForFunction(() => window.saved.length > 0, { timeout: 10000 });
  return page.evaluate(() => ({ text: window.saved.pop().text, name: window.saved_names.pop() }));
}

// The times the sweep's live region changed, from now on.
function count_announcements() {
  window.announced = 0;
  new MutationObserver(() => window.announced++).observe(
    document.getElementById('sweep-status'), { childList: true, characterData: true, subtree: true });
}

async function sweep_on_page(page, fields) {
  await page.evaluate((f) => {
    for (const [id, v] of Object.entries(f)) document.getElementById(id).value = v;
    document.getElementById('sweep-run').click();
  }, fields);
  await page.waitForFunction(() => document.documentElement.dataset.sweep !== 'running',
                             { timeout: run_timeout_ms });
  return page.evaluate(() => [document.documentElement.dataset.sweep,
    window.sweep_results.map((r) => r.refused ? 'refused' : [r.sl1.toFixed(6), r.sl2.toFixed(6)]),
    document.getElementById('sweep-status').textContent]);
}

async function main() {
  const { server, address } = await serve(site);
  const browser = await launch(browser_name);
  try {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(catch_saves);
    const errors = [];
    page.on('pageerror', (e) => errors.push('page: ' + e.message));
    // A request the page itself called off (a refused sweep stops its other
    // points' workers, some still loading) is no fault; any other failure is.
    page.on('requestfailed', (r) => {
      if ((r.failure() || {}).errorText !== 'net::ERR_ABORTED') errors.push('request failed: ' + r.url());
    });

    // A run with settings, from the address.
    await page.goto(`${address}/?program=gridsweep&rho=0.5&nmax=20`);
    await page.waitForFunction(() => document.documentElement.dataset.state !== 'running',
                               { timeout: run_timeout_ms });
    const state = await page.evaluate(() => document.documentElement.dataset.state);
    check(state === 'done', 'a run with settings ends done', state);
    const expected = execFileSync(native, ['run', 'gridsweep', '--rho', '0.5', '--nmax', '20',
                                           '--no-window', '--no-pause'], { encoding: 'utf8' });
    const text = await page.$eval('#transcript', (e) => e.textContent);
    check(text === expected, 'its transcript is pursuit run\'s for the settings',
          `${text.length} characters, not ${expected.length}`);
    const shown = await page.evaluate(() => ['rho', 'nmax', 'tmax'].map(
      (n) => document.getElementById('set-' + n).value));
    check(shown.join() === '0.5,20,3', 'the panel shows the settings', shown.join());

    // One setting swept, with the panel's nmax: each point's costs are the
    // native sweep's.
    const [s1, costs1] = await sweep_on_page(page, { vary: 'rho', from: '0', to: '1', count: '6',
                                                     vary2: '' });
    const want1 = native_costs(['--nmax', '20', '--rho', '0.5', '--vary', 'rho=0:1:6']);
    check(s1 === 'done', 'a sweep of one setting ends done', s1);
    check(JSON.stringify(costs1) === JSON.stringify(want1),
          'each point of it has the native sweep\'s costs', JSON.stringify(costs1));
    const csv1 = await saved_csv(page);
    const native_csv1 = execFileSync(native, ['sweep', 'gridsweep', '--nmax', '20', '--rho', '0.5',
                                              '--vary', 'rho=0:1:6'], { encoding: 'utf8' });
    check(csv1.text === native_csv1 && csv1.name === 'gridsweep-sweep.csv',
          'the sweep saved is the native sweep\'s CSV, byte for byte', `${csv1.name}: ${csv1.text}`);

    // The sweep is in the address: the page opened there runs it again.
    const kept = await page.evaluate(() => new URLSearchParams(location.search).get('sweep'));
    await page.reload();
    await page.waitForFunction(() => document.documentElement.dataset.sweep === 'done',
                               { timeout: run_timeout_ms });
    const again = await page.evaluate(() => [document.getElementById('vary').value,
      document.getElementById('count').value,
      window.sweep_results.map((r) => [r.sl1.toFixed(6), r.sl2.toFixed(6)])]);
    check(kept === 'rho:0:1:6' && again[0] === 'rho' && again[1] === '6' &&
          JSON.stringify(again[2]) === JSON.stringify(want1),
          'the sweep is kept in the address and runs again from it', JSON.stringify([kept, again]));

    // Two settings, a map.
    const [s2, costs2] = await sweep_on_page(page, { vary: 'px2', from: '-1', to: '1',
      count: '3', vary2: 'py2', from2: '0', to2: '1', count2: '2' });
    const want2 = native_costs(['--nmax', '20', '--rho', '0.5', '--vary', 'px2=-1:1:3',
                                '--vary', 'py2=0:1:2']);
    check(s2 === 'done', 'a map of two settings ends done', s2);
    check(JSON.stringify(costs2) === JSON.stringify(want2),
          'each cell of it has the native sweep\'s costs', JSON.stringify(costs2));

    // Under each of the map's x labels lies the cell of that value; a click
    // on a cell opens its run.
    const box = await page.$eval('#sweep-plot', (e) => { e.scrollIntoView(); const r = e.getBoundingClientRect();
                                                         return { x: r.left, y: r.top, h: r.height }; });
    const labels = await page.evaluate(() => window.sweep_labels);
    const under = [];
    for (const [value, x] of labels) {
      await page.mouse.move(box.x + x, box.y + box.h - 50);
      under.push([value, await page.$eval('#sweep-value', (e) => e.textContent)]);
    }
    check(labels.length >= 2 && under.every(([v, text]) => text.includes(`py2=${v}:`)) &&
          under.every(([, text]) => /^px2=-1 py2=\S+: sl1=/.test(text)),
          'a map\'s value under the pointer, the labels at their cells', JSON.stringify(under));
    // The same as a table, each point a row with a link to its run.
    const table = await page.evaluate(() => {
      const t = document.querySelector('#sweep-table table');
      return { head: [...t.tHead.rows[0].cells].map((c) => c.textContent),
               rows: [...t.tBodies[0].rows].map((r) => [...r.cells].map((c) => c.textContent)),
               link: t.tBodies[0].rows[1].querySelector('a').getAttribute('href') };
    });
    check(table.head.join() === 'px2,py2,sl1,sl2,its run' && table.rows.length === 6 &&
          JSON.stringify(table.rows.map((r) => [r[2], r[3]])) === JSON.stringify(want2) &&
          table.link === '?program=gridsweep&rho=0.5&start=0%2C0%2C0%2C-1%2C1%2C0&nmax=20',
          'the sweep as a table: each point, its costs and a link to its run', JSON.stringify(table));
    await Promise.all([page.waitForNavigation(),
                       page.mouse.click(box.x + labels[labels.length - 1][1], box.y + box.h - 50)]);
    await page.waitForFunction(() => document.documentElement.dataset.state !== 'running',
                               { timeout: run_timeout_ms });
    const opened = await page.evaluate(() => [location.search, document.documentElement.dataset.state,
                                              document.getElementById('transcript').textContent]);
    const opened_want = execFileSync(native, ['run', 'gridsweep', '--rho', '0.5', '--nmax', '20',
      '--start', '0,0,0,-1,1,0', '--no-window', '--no-pause'], { encoding: 'utf8' });
    check(opened[1] === 'done' && opened[2] === opened_want,
          'a click on a cell opens its run', opened[0]);

    // The game's settings: a run from the address, and a sweep of a game
    // setting inside a list (the evader's x2), against the native pursuit.
    await page.goto(`${address}/?program=gridsweep&evader=2,-1&v2=2.5&nmax=20`);
    await page.waitForFunction(() => document.documentElement.dataset.state !== 'running',
                               { timeout: run_timeout_ms });
    const game_expected = execFileSync(native, ['run', 'gridsweep', '--evader', '2,-1', '--v2',
      '2.5', '--nmax', '20', '--no-window', '--no-pause'], { encoding: 'utf8' });
    const game_text = await page.$eval('#transcript', (e) => e.textContent);
    check(game_text === game_expected, 'a run in another game is pursuit run\'s',
          `${game_text.length} characters, not ${game_expected.length}`);
    const game_shown = await page.evaluate(() => ['evader', 'v2', 'v1', 'pursuer'].map(
      (n) => document.getElementById('set-' + n).value));
    check(game_shown.join('|') === '2,-1|2.5|5|0,0,0', 'the panel shows the game', game_shown.join('|'));
    const [s4, costs4] = await sweep_on_page(page, { vary: 'x2', from: '1', to: '3', count: '3',
                                                     vary2: 'turn', from2: '2', to2: '3', count2: '2' });
    const want4 = native_costs(['--nmax', '20', '--evader', '2,-1', '--v2', '2.5',
                                '--vary', 'x2=1:3:3', '--vary', 'turn=2:3:2']);
    check(s4 === 'done' && JSON.stringify(costs4) === JSON.stringify(want4),
          'a map over the game\'s settings has the native sweep\'s costs', `${s4} ${JSON.stringify(costs4)}`);

    // A point the program refuses: marked, said, the others found.
    await page.evaluate(count_announcements);
    const [s5, , why5] = await sweep_on_page(page, { vary: 'tmax', from: '999', to: '1001',
                                                     count: '3', vary2: '' });
    const points5 = await page.evaluate(() => window.sweep_results.map((r) => r.refused ? 'refused' : 'found'));
    const announced = await page.evaluate(() => window.announced);
    check(s5 === 'done' && points5.join() === 'found,found,refused' &&
          /done: 3 points, 1 refused \(.*tmax above 1000/.test(why5),
          'a refused point is marked and the others go on', `${s5}: ${why5} ${points5}`);
    check(announced <= 2, 'the sweep\'s live region speaks at its start and end, not each point',
          `${announced} times`);

    // A count too large is said before any value is made.
    const [s6, , why6] = await sweep_on_page(page, { vary: 'rho', from: '0', to: '1',
                                                     count: '1e9', vary2: '' });
    check(s6 === 'error' && why6 === 'more than 10000 points', 'a count of a billion is refused',
          `${s6}: ${why6}`);

    // A setting the program refuses: the sweep says why.
    await page.evaluate(() => { document.getElementById('set-tmax').value = '5000'; });
    const [s3, , why] = await sweep_on_page(page, { vary: 'rho', from: '0', to: '1',
                                                    count: '2', vary2: '' });
    check(s3 === 'error' && /tmax above 1000/.test(why), 'a refused setting stops the sweep',
          `${s3}: ${why}`);

    // The map's colours: one far value does not take the whole scale.
    const range = await page.evaluate(() => window.sweep_scale_range(
      [...Array(99).keys()].map((i) => i + 1).concat([1e6])));
    check(range[0] >= 1 && range[1] < 100, 'one far value does not flatten the map\'s colours',
          JSON.stringify(range));

    check(errors.length === 0, 'the page meets no error', errors.join('; '));
  } finally {
    await browser.close();
    server.kill();
  }
}

main().then(() => process.exit(failures ? 1 : 0), (e) => {
  console.log(`not ok - settings: ${e.message}`);
  process.exit(1);
});
