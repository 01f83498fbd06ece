// The web page's speed, against the native programs: for each program, the
// time from opening the page to its first picture, the whole run (to the
// page's "done"), and the longest gap between two animation frames while it
// runs (the page must stay responsive: the search runs in a worker).
//   node web_page.js SITE NATIVE_DIR [RUNS]
// NATIVE_DIR holds the native programs, run without a display for the same
// figure. Each figure is the median of RUNS runs (3 unless said).
'use strict';
const { spawn, spawnSync } = require('child_process');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [site, native_dir, runs_arg] = process.argv.slice(2);
const runs = Number(runs_arg || 3);
const programs = ['chauffeur', 'gridsweep', 'planesweep'];

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function native_ms(program) {
  const env = { ...process.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const start = process.hrtime.bigint();
  spawnSync(path.join(native_dir, program), [], { env, stdio: ['ignore', 'ignore', 'ignore'] });
  return Number(process.hrtime.bigint() - start) / 1e6;
}

function serve() {
  const server = spawn(process.execPath, [path.join(__dirname, '../web/serve.js'), site, '0']);
  return new Promise((resolve) => server.stdout.on('data', (d) => {
    const m = /http:\/\/127\.0\.0\.1:(\d+)/.exec(String(d));
    if (m) resolve({ server, address: `http://127.0.0.1:${m[1]}` });
  }));
}

async function page_run(browser, address, program) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    window.longest_frame_gap = 0;
    let last = 0;
    const frame = (t) => {
      if (last && document.documentElement.dataset.state === 'running')
        window.longest_frame_gap = Math.max(window.longest_frame_gap, t - last);
      last = t;
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
  const start = Date.now();
  await page.goto(`${address}/?program=${program}`);
  await page.waitForFunction(() => /^picture \d+ of/.test(document.getElementById('shown').textContent),
                             { polling: 'raf', timeout: 120000 });
  const first = Date.now() - start;
  await page.waitForFunction(() => document.documentElement.dataset.state !== 'running',
                             { polling: 'raf', timeout: 300000 });
  const whole = Date.now() - start;
  const gap = await page.evaluate(() => window.longest_frame_gap);
  await page.close();
  return { first, whole, gap };
}

async function main() {
  const { server, address } = await serve();
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: 'new',
    args: ['--no-sandbox', '--disable-gpu'],
  });
  console.log('program      first picture   whole run   longest frame gap   native run');
  for (const program of programs) {
    const seen = [];
    for (let r = 0; r < runs; r++) seen.push(await page_run(browser, address, program));
    const natives = [];
    for (let r = 0; r < runs; r++) natives.push(native_ms(program));
    const ms = (k) => median(seen.map((s) => s[k])).toFixed(0).padStart(6) + ' ms';
    console.log(`${program.padEnd(12)} ${ms('first')}       ${ms('whole')}   ${ms('gap')}           ` +
                `${median(natives).toFixed(0).padStart(6)} ms`);
  }
  await browser.close();
  server.kill();
}

main().catch((e) => { console.error(e.message); process.exit(1); });
