// Takes the web page's screenshots that the README and docs show, in
// headless Chromium:
//   NODE_PATH=SITE/node_modules node tools/screenshots.js SITE DIR
// SITE is a built page with the test's Node modules (tools/test makes one in
// build/test-web-page); the pictures are written to DIR (docs/).
'use strict';
const path = require('path');
const { serve, launch } = require('../tests/web/browser');

const [site, dir] = process.argv.slice(2);
const run_timeout_ms = 240000;

// Each screenshot: its file, the address, the screen, and what to do first.
const shots = [
  { file: 'web-page.png', at: '?program=gridsweep&picture=30&overlay=1&world=1',
    screen: { width: 1280, height: 800 } },
  { file: 'web-phone.png', at: '?program=gridsweep&overlay=1',
    screen: { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true } },
  { file: 'web-settings.png', at: '?program=gridsweep&rho=0.5&evader=-2.4,2.2',
    screen: { width: 1280, height: 800 }, element: '#settings' },
  { file: 'web-sweep.png', at: '?program=gridsweep&nmax=20&sweep=px2:-2:2:17&sweep2=py2:-1:1:9',
    screen: { width: 1280, height: 800 }, element: '#sweep', point: [0.62, 0.45] },
  { file: 'web-compare.png', at: `?program=gridsweep&rho=0.5&compare=${encodeURIComponent('rho=0.6')}`,
    screen: { width: 1400, height: 900 } },
];

async function take(browser, address, shot) {
  const page = await browser.newPage();
  await page.setViewport(shot.screen);
  await page.goto(`${address}/${shot.at}`);
  await page.waitForFunction(() => {
    const root = document.documentElement;
    return root.dataset.state !== 'running' && root.dataset.sweep !== 'running' &&
           root.dataset.compare !== 'running';
  }, { timeout: run_timeout_ms });
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const file = path.join(dir, shot.file);
  if (!shot.element) {
    await page.screenshot({ path: file });
  } else {
    const element = await page.$(shot.element);
    await element.scrollIntoView();
    if (shot.point) {  // the pointer over a point of the sweep's plot, its values shown
      const box = await (await page.$('#sweep-plot')).boundingBox();
      await page.mouse.move(box.x + box.width * shot.point[0], box.y + box.height * shot.point[1]);
    }
    await element.screenshot({ path: file });
  }
  await page.close();
  console.log('wrote ' + file);
}

async function main() {
  const { server, address } = await serve(site);
  const browser = await launch('chromium');
  try {
    for (const shot of shots) await take(browser, address, shot);
  } finally {
    await browser.close();
    server.kill();
  }
}

main().catch((e) => {
  console.error('screenshots: ' + e.message);
  process.exit(1);
});
