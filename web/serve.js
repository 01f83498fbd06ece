// Serves a folder on 127.0.0.1, as the page needs (a Web Worker cannot start
// from a file:// address): node serve.js FOLDER PORT. Prints the address.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const folder = path.resolve(process.argv[2] || '.');
const port = Number(process.argv[3] || 8000);
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript',
                '.wasm': 'application/wasm', '.png': 'image/png', '.css': 'text/css' };

http.createServer((request, response) => {
  const name = decodeURIComponent(new URL(request.url, 'http://here').pathname);
  const file = path.join(folder, name === '/' ? 'index.html' : name);
  if (!file.startsWith(folder + path.sep)) { response.writeHead(403).end(); return; }
  fs.readFile(file, (error, data) => {
    if (error) { response.writeHead(404).end('not found'); return; }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    response.end(data);
  });
}).listen(port, '127.0.0.1', function () {
  console.log(`The page: http://127.0.0.1:${this.address().port}/?program=gridsweep`);
});
