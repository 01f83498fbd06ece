// What the page tests share: the site served on a free port of 127.0.0.1,
// and a headless browser to open it in: Chromium (CHROMIUM, else Debian's)
// through the DevTools protocol, or Firefox ESR (FIREFOX, else Debian's)
// through WebDriver BiDi.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');

// Serves the site; resolves to the server and its address.
function serve(site) {
  const server = spawn(process.execPath, [path.join(__dirname, '../../web/serve.js'), site, '0']);
  return new Promise((resolve, reject) => {
    server.stdout.on('data', (d) => {
      const m = /http:\/\/127\.0\.0\.1:(\d+)/.exec(String(d));
      if (m) resolve({ server, address: `http://127.0.0.1:${m[1]}` });
    });
    server.on('exit', () => reject(new Error('the server ended')));
  });
}

const browsers = {
  chromium: () => puppeteer.launch({
    browser: 'chrome',
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu'],
  }),
  // dark: its pages prefer a dark theme (a preference of Firefox's own, since
  // WebDriver BiDi has no emulation of it).
  firefox: ({ dark } = {}) => puppeteer.launch({
    browser: 'firefox',
    executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
    headless: true,
    protocol: 'webDriverBiDi',
    extraPrefsFirefox: dark ? { 'layout.css.prefers-color-scheme.content-override': 0 } : {},
  }),
};

// Starts the browser named (chromium or firefox), with the options its
// entry above takes.
function launch(name = 'chromium', options = {}) {
  if (!browsers[name]) throw new Error('no browser named ' + name);
  return browsers[name](options);
}

// axe-core's checks on the page as it stands: its violations of every
// impact, each as "impact rule: what, where".
async function axe_violations(page) {
  const axe = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
  await page.evaluate(axe);
  const found = await page.evaluate(async () => {
    const result = await window.axe.run(document);
    return result.violations
      .map((v) => `${v.impact} ${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`);
  });
  return found;
}

// Runs each group of checks (a function of a browser and the site's address)
// in a browser of its own, on the site served: headless Chromium has ended
// itself here once one browser had opened some twenty pages. PAGE_GROUPS=a,b in
// the environment runs only the groups of those names; options_of(group)
// gives the browser's launch options.
async function in_browsers(site, name, groups, options_of = () => ({})) {
  const { server, address } = await serve(site);
  const asked = process.env.PAGE_GROUPS ? process.env.PAGE_GROUPS.split(',') : null;
  try {
    for (const group of groups.filter((g) => !asked || asked.includes(g.name))) {
      const browser = await launch(name, options_of(group));
      try {
        await group(browser, address);
      } finally {
        await browser.close();
      }
    }
  } finally {
    server.kill();
  }
}

module.exports = { serve, launch, axe_violations, in_browsers };
