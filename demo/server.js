// Serves demo/ over HTTPS on loopback, as the game's web host. Usage:
//   node demo/server.js <port> <cert.pem> <key.pem> [<root folder>]
// Prints "ready" once listening, and "loaded" when a page posts to /loaded.
'use strict';
const https = require('node:https');
const fs = require('node:fs');
const path = require('node:path');

const [port, certFile, keyFile, rootArg] = process.argv.slice(2);
const root = path.resolve(rootArg || __dirname);
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
                '.png': 'image/png', '.svg': 'image/svg+xml', '.json': 'application/json' };

const server = https.createServer({ cert: fs.readFileSync(certFile), key: fs.readFileSync(keyFile) },
  (req, res) => {
    const url = new URL(req.url, 'https://localhost');
    if (req.method === 'POST') {
      let body = '';
      req.on('data', (c) => { body += c; });
      req.on('end', () => {
        console.log(url.pathname.slice(1) + (body ? ' ' + body : ''));
        res.writeHead(204, { 'Access-Control-Allow-Origin': '*' });
        res.end();
      });
      return;
    }
    const file = path.join(root, path.normalize(decodeURIComponent(url.pathname)));
    if (!file.startsWith(root + path.sep)) { res.writeHead(403); res.end(); return; }
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404); res.end('not found'); return; }
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                           'Cache-Control': 'no-store' });
      res.end(data);
    });
  });
server.listen(Number(port), '127.0.0.1', () => console.log('ready'));
