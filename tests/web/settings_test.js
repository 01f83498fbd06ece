// The page's settings and sweep view in headless Chromium:
//   node settings_test.js SITE PURSUIT
// opens ?program=gridsweep with settings in the address and checks that the
// transcript is what the native `pursuit run` prints for them (less the
// window's error line) and that the panel shows them; runs a sweep of one
// setting and a map of two, each point's final costs against the native
// `pursuit sweep` rows; and a sweep that cannot run says why. PURSUIT is the
// native pursuit program.
'use strict';
const { execFileSync } = require('child_process');
const { serve, launch } = require('./browser');

const [site, native] = process.argv.slice(2);
const run_timeout_ms = 240000;
let failures = 0;

function check(ok, what, detail) {
  console.log(`${ok ? 'ok' : 'not ok'} - settings: ${what}${ok || !detail ? '' : ': ' + detail}`);
  if (!ok) failures++;
}

// The native sweep's final costs, as the result block prints them: each the
// float's exact value to six decimals.
function native_costs(args) {
  const csv = execFileSync(native, ['sweep', 'gridsweep', ...args], { encoding: 'utf8' });
  return csv.trim().split('\r\n').slice(1).map((row) => {
    const f = row.split(',');
    return [Math.fround(Number(f[23])).toFixed(6), Math.fround(Number(f[24])).toFixed(6)];
  });
}

async function sweep_on_page(page, fields) {
  await page.evaluate((f) => {
    for (const [id, v] of Object.entries(f)) document.getElementById(id).value = v;
    document.getElementById('sweep-run').click();
  }, fields);
  await page.waitForFunction(() => document.documentElement.dataset.sweep !== 'running',
                             { timeout: run_timeout_ms });
  return page.evaluate(() => [document.documentElement.dataset.sweep,
    window.sweep_results.map((r) => [r.sl1.toFixed(6), r.sl2.toFixed(6)]),
    document.getElementById('sweep-status').textContent]);
}

async function main() {
  const { server, address } = await serve(site);
  const browser = await launch();
  try {
    const page = await browser.newPage();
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

    // Two settings, a map.
    const [s2, costs2] = await sweep_on_page(page, { vary: 'px2', from: '-1', to: '1',
      count: '3', vary2: 'py2', from2: '0', to2: '1', count2: '2' });
    const want2 = native_costs(['--nmax', '20', '--rho', '0.5', '--vary', 'px2=-1:1:3',
                                '--vary', 'py2=0:1:2']);
    check(s2 === 'done', 'a map of two settings ends done', s2);
    check(JSON.stringify(costs2) === JSON.stringify(want2),
          'each cell of it has the native sweep\'s costs', JSON.stringify(costs2));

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

    // A setting the program refuses: the sweep says why.
    await page.evaluate(() => { document.getElementById('set-tmax').value = '5000'; });
    const [s3, , why] = await sweep_on_page(page, { vary: 'rho', from: '0', to: '1',
                                                    count: '2', vary2: '' });
    check(s3 === 'error' && /tmax above 1000/.test(why), 'a refused setting stops the sweep',
          `${s3}: ${why}`);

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
