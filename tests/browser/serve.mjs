// A small static file server for the browser build (build-web/site), on plain
// node:http so that nothing has to be installed.
//
// As a module:  import { startServer } from './serve.mjs';
//               const server = startServer(root, port);   // port 0: any free port
//               const url = await server.ready;           // 'http://localhost:PORT/'
//               ...; server.close();
// As a program: node tests/browser/serve.mjs [ROOT] [PORT]
//               (ROOT defaults to build-web/site, PORT to $PORT or 8000;
//               HOST, 127.0.0.1 by default, sets the address to listen on)

import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const MIME_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.json': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.ttf': 'font/ttf',
  '.woff2': 'font/woff2',
  '.txt': 'text/plain; charset=utf-8',
  '.md': 'text/plain; charset=utf-8',
  '.map': 'application/json; charset=utf-8',
};

export function contentType(file) {
  return MIME_TYPES[path.extname(file).toLowerCase()] ?? 'application/octet-stream';
}

function isInside(root, file) {
  return file === root || file.startsWith(root + path.sep);
}

// The file a request path names under root, or null when it names nothing there
// (also for any path that would leave root, by "..", encoded slashes or a link).
export function resolveRequest(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath.split(/[?#]/, 1)[0]);
  } catch {
    return null;
  }
  if (decoded.includes('\0') || !decoded.startsWith('/')) return null;
  let file = path.resolve(root, '.' + decoded);
  if (!isInside(root, file)) return null;
  try {
    file = fs.realpathSync(file);
    if (!isInside(root, file)) return null;
    if (fs.statSync(file).isDirectory()) file = path.join(file, 'index.html');
    if (!fs.statSync(file).isFile()) return null;
  } catch {
    return null;
  }
  return file;
}

function send(res, status, text, extra = {}) {
  res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', ...extra });
  res.end(text + '\n');
}

export function startServer(root, port = 8000, host = process.env.HOST || '127.0.0.1') {
  const realRoot = fs.realpathSync(path.resolve(root));
  const server = http.createServer((req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      send(res, 405, 'method not allowed', { Allow: 'GET, HEAD' });
      return;
    }
    const file = resolveRequest(realRoot, req.url ?? '/');
    if (!file) {
      send(res, 404, 'not found');
      return;
    }
    let size;
    try {
      size = fs.statSync(file).size;
    } catch {
      send(res, 404, 'not found');
      return;
    }
    res.writeHead(200, {
      'Content-Type': contentType(file),
      'Content-Length': size,
      'Cache-Control': 'no-cache',   // a rebuild shows at the next reload
      'X-Content-Type-Options': 'nosniff',
    });
    if (req.method === 'HEAD') {
      res.end();
      return;
    }
    const stream = fs.createReadStream(file);
    stream.on('error', () => res.destroy());
    stream.pipe(res);
  });
  server.ready = new Promise((resolve, reject) => {
    server.once('listening', () => {
      const { port: actual } = server.address();
      resolve(`http://localhost:${actual}/`);
    });
    server.once('error', reject);
  });
  server.ready.catch(() => {});   // reported by the caller who awaits it
  server.listen(port, host);
  return server;
}

const isMain = process.argv[1] &&
  fs.realpathSync(path.resolve(process.argv[1])) === fs.realpathSync(fileURLToPath(import.meta.url));
if (isMain) {
  const here = path.dirname(fileURLToPath(import.meta.url));
  const root = process.argv[2] ?? path.join(here, '..', '..', 'build-web', 'site');
  const portText = process.argv[3] ?? process.env.PORT ?? '8000';
  const port = Number(portText);
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error(`serve: not a port number: ${portText}`);
    process.exit(2);
  }
  if (!fs.existsSync(root) || !fs.statSync(root).isDirectory()) {
    console.error(`serve: no such folder: ${root}`);
    process.exit(2);
  }
  const server = startServer(root, port);
  server.ready.then(
    (url) => console.log(`Serving ${path.resolve(root)} at ${url}  (Ctrl+C stops)`),
    (error) => {
      console.error(error.code === 'EADDRINUSE'
        ? `serve: port ${port} is in use; pass another one (e.g. PORT=8001)`
        : `serve: ${error.message}`);
      process.exit(1);
    });
  for (const signal of ['SIGINT', 'SIGTERM']) {
    process.on(signal, () => process.exit(0));
  }
}
