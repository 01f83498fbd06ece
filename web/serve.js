// Serves a folder on 127.0.0.1, as the page needs (a Web Worker cannot start
// from a file:// address): node serve.js FOLDER PORT. Prints the address.
// Files go out gzipped to a browser that takes it (the programs' WebAssembly
// shrinks to about 40 %), and a browser that has a file already is told so
// (304), so that a switch of program loads only that program's WebAssembly.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const folder = path.resolve(process.argv[2] || '.');
const port = Number(process.argv[3] || 8000);
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript',
                '.wasm': 'application/wasm', '.png': 'image/png', '.css': 'text/css' };
const compressed = new Map();  // file -> [modified time, gzipped bytes]

function gzipped(file, data, modified) {
  const kept = compressed.get(file);
  if (kept && kept[0] === modified) return kept[1];
  const bytes = zlib.gzipSync(data, { level: 9 });
  compressed.set(file, [modified, bytes]);
  return bytes;
}

http.createServer((request, response) => {
  let name;
  try {
    name = decodeURIComponent(new URL(request.url, 'http://here').pathname);
  } catch (e) {
    response.writeHead(400).end('bad address');
    return;
  }
  const file = path.join(folder, name.endsWith('/') ? name + 'index.html' : name);
  if (!file.startsWith(folder + path.sep)) { response.writeHead(403).end(); return; }
  fs.stat(file, (error, stat) => {
    if (error || !stat.isFile()) { response.writeHead(404).end('not found'); return; }
    const tag = `"${stat.size}-${Math.round(stat.mtimeMs)}"`;
    if (request.headers['if-none-match'] === tag) { response.writeHead(304, { ETag: tag }).end(); return; }
    fs.readFile(file, (error, data) => {
      if (error) { response.writeHead(404).end('not found'); return; }
      const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                        'Cache-Control': 'no-cache', 'Vary': 'Accept-Encoding', ETag: tag };
      const type = path.extname(file);
      if (/\bgzip\b/.test(request.headers['accept-encoding'] || '') && type !== '.png') {
        headers['Content-Encoding'] = 'gzip';
        data = gzipped(file, data, stat.mtimeMs);
      }
      response.writeHead(200, headers);
      response.end(data);
    });
  });
}).listen(port, '127.0.0.1', function () {
  console.log(`The page: http://127.0.0.1:${this.address().port}/?program=gridsweep`);
});
