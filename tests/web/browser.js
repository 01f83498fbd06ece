// What the page tests share: the site served on a free port of 127.0.0.1,
// and headless Chromium (CHROMIUM, else Debian's) to open it in.
'use strict';
const { spawn } = require('child_process');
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

function launch() {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: 'new',
    args: ['--no-sandbox', '--disable-gpu'],
  });
}

module.exports = { serve, launch };
