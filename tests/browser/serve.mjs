// SPDX-License-Identifier: Apache-2.0
// The static file server of the browser build (build-web/site), on plain node:http
// so that nothing has to be installed. Every answer carries X-Content-Type-Options:
// nosniff, and every one that a browser shows as a page or runs as a worker (the
// HTML and SVG files, the service worker, the server's own error texts) the site's
// Content-Security-Policy. A file that the
// build left precompressed beside it (NAME.br, NAME.gz) is sent in the encoding
// the browser accepts, brotli first, with Content-Encoding and Vary; files whose
// names carry a content hash (boramsol.1a2b3c4d5e.wasm) may be cached for a year,
// everything else (index.html above all) is revalidated at every use (ETag).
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
import { WORKER_NAME } from '../../web/offline/make_service_worker.mjs';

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

// What the site's pages may load and run: only files of the site itself, plus the
// compiling of the game's WebAssembly; no inline script, no plugins, no <base>, and
// no framing by other sites. The page repeats all of it but frame-ancestors in a
// meta tag (web/page/index.html), for servers that send no such header.
export const CONTENT_SECURITY_POLICY = [
  "default-src 'self'",
  "script-src 'self' 'wasm-unsafe-eval'",
  "object-src 'none'",
  "base-uri 'none'",
  "frame-ancestors 'none'",
].join('; ');

export const SECURITY_HEADERS = {
  'Content-Security-Policy': CONTENT_SECURITY_POLICY,
  'X-Content-Type-Options': 'nosniff',
};

// A policy governs the document or worker that it comes with. The scripts, style
// sheets, images, the wasm and the manifest that a page loads run under the page's
// policy, and one sent with them is never read, so they carry only nosniff (which
// is about them: a script or style sheet is refused unless its type says it is
// one). That spares some hundred bytes on each of them.
const DOCUMENT_TYPES = /^(text\/html|image\/svg\+xml)(;|$)/;

export function headersFor(root, file) {
  const underPolicy = DOCUMENT_TYPES.test(contentType(file)) || file === path.join(root, WORKER_NAME);
  return underPolicy ? { ...SECURITY_HEADERS } : { 'X-Content-Type-Options': 'nosniff' };
}

// A name with a content hash in it: NAME.HASH.EXT, HASH 10 or more hex digits.
export const HASHED_NAME = /\.[0-9a-f]{10,}\.[a-z0-9]+$/;

export const LONG_CACHE = 'public, max-age=31536000, immutable';
export const REVALIDATE = 'no-cache';

// The encodings a request's Accept-Encoding allows (q above 0), in our order of
// preference: brotli, gzip.
export function acceptedEncodings(header) {
  const allowed = new Map();
  for (const part of String(header ?? '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    if (!name) continue;
    let q = 1;
    for (const p of params) {
      const m = /^\s*q\s*=\s*([0-9.]+)\s*$/.exec(p);
      if (m) q = Number(m[1]);
    }
    allowed.set(name, Number.isFinite(q) ? q : 0);
  }
  const ok = (name) => (allowed.has(name) ? allowed.get(name) > 0 : (allowed.get('*') ?? 0) > 0);
  return ['br', 'gzip'].filter(ok);
}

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
  res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', ...SECURITY_HEADERS, ...extra });
  res.end(text + '\n');
}

const ENCODED_SUFFIX = { br: '.br', gzip: '.gz' };

// The file to send for `file` under the request's Accept-Encoding: a precompressed
// copy when there is one the browser takes, else the file itself.
function chooseVariant(file, acceptHeader) {
  const variants = [];
  for (const encoding of ['br', 'gzip']) {
    try {
      const stat = fs.statSync(file + ENCODED_SUFFIX[encoding]);
      if (stat.isFile()) variants.push({ encoding, file: file + ENCODED_SUFFIX[encoding], stat });
    } catch {
      // no such copy
    }
  }
  const accepted = acceptedEncodings(acceptHeader);
  const chosen = variants.find((v) => accepted.includes(v.encoding));
  return { chosen, hasVariants: variants.length > 0 };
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
    let served = file;
    let stat;
    const headers = {
      'Content-Type': contentType(file),
      'Cache-Control': HASHED_NAME.test(path.basename(file)) ? LONG_CACHE : REVALIDATE,
      ...headersFor(realRoot, file),
    };
    try {
      const { chosen, hasVariants } = chooseVariant(file, req.headers['accept-encoding']);
      if (hasVariants) headers.Vary = 'Accept-Encoding';
      if (chosen) {
        served = chosen.file;
        stat = chosen.stat;
        headers['Content-Encoding'] = chosen.encoding;
      } else {
        stat = fs.statSync(file);
      }
    } catch {
      send(res, 404, 'not found');
      return;
    }
    const tag = `W/"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}` +
      `${headers['Content-Encoding'] ? '-' + headers['Content-Encoding'] : ''}"`;
    headers.ETag = tag;
    const match = req.headers['if-none-match'];
    if (match && match.split(',').some((t) => t.trim() === tag || t.trim() === '*')) {
      delete headers['Content-Type'];
      res.writeHead(304, headers);
      res.end();
      return;
    }
    headers['Content-Length'] = stat.size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') {
      res.end();
      return;
    }
    const stream = fs.createReadStream(served);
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
