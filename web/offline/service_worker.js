// SPDX-License-Identifier: Apache-2.0
// The service worker of the browser build: it keeps a copy of the whole site in
// the browser after the first visit, so that the game opens and plays with no
// network (also from a phone's home screen).
//
// SITE (above, written by make_service_worker.mjs at the end of the site build)
// names every file of the site with the SHA-256 of its bytes, and a version made
// from all of them. One build is kept as one cache, "boramsol-site-<version>":
//
// - Installing a build downloads every file and checks each against its digest;
//   a missing file or one that differs (a server half-way through an upload, a
//   stale proxy) fails the whole install, and the copy kept so far stays as it
//   was. Nothing is ever taken from one build into another's cache.
// - A new build that installed waits until no page of the old one needs it: no
//   page is open (the browser's rule), or the open pages say that none of them
//   is loading or in a game ("boramsol-take-over", sent by the page's
//   update_note.js once every page is on the menu). Then it takes over and deletes
//   the older caches. A page loading or in a game keeps being served from the
//   build it started with, so it never runs an old script with a new wasm; a page
//   on the menu has fetched all it runs, and is asked to reload when the player
//   chooses.
// - Requests are answered from the cache of this build; anything not in the list
//   (other sites, the worker itself) goes to the network as usual. The game's
//   practice log (IndexedDB, localStorage) is not a cache and is never touched.
'use strict';

const CACHE_PREFIX = 'boramsol-site-';
const CACHE_NAME = CACHE_PREFIX + SITE.version;
const DIGESTS = new Map(SITE.files);

// The file a request within the site names: a folder means its index.html; the
// query is not part of it (the site's server ignores it too).
function sitePath(url) {
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  let name;
  try {
    name = decodeURIComponent(url.pathname.slice(scope.pathname.length));
  } catch {
    return null;
  }
  if (name === '' || name.endsWith('/')) name += 'index.html';
  return DIGESTS.has(name) ? name : null;
}

function addressOf(name) {
  return new URL(name.split('/').map(encodeURIComponent).join('/'), self.registration.scope).href;
}

async function digestOf(buffer) {
  const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  return Array.from(hash, (b) => b.toString(16).padStart(2, '0')).join('');
}

// These describe the bytes on the wire, not the (decoded) bytes that are kept.
const DROPPED_HEADERS = ['content-encoding', 'content-length', 'transfer-encoding', 'set-cookie'];

// One file of this build, checked against its digest: first the copy the browser's
// HTTP cache holds, however old (on the first visit the page has just downloaded
// it, so it is not downloaded twice), then, if that is not the right one, from the
// server.
// The page itself was most likely opened at the folder's address ("/"), which the
// HTTP cache holds under that address, not under index.html's: that copy is tried
// first, so that it is not downloaded a second time.
async function download(name) {
  const address = addressOf(name);
  const tries = [[address, 'force-cache'], [address, 'reload']];
  if (name === 'index.html') tries.unshift([self.registration.scope, 'force-cache']);
  for (const [from, mode] of tries) {
    const response = await fetch(new Request(from, { cache: mode, credentials: 'same-origin' }));
    if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
    const body = await response.arrayBuffer();
    if (await digestOf(body) !== DIGESTS.get(name)) continue;
    const headers = new Headers(response.headers);
    for (const header of DROPPED_HEADERS) headers.delete(header);
    return [address, new Response(body, { status: 200, statusText: 'OK', headers })];
  }
  throw new Error(`${name}: the server holds another version of this file`);
}

async function install() {
  // All files are downloaded and checked before the first one is kept. A refused
  // update is said in the console with the file that did not match (most often a
  // precompressed copy left from an earlier upload, or sw.js uploaded before the
  // files it lists), so that whoever put the site up sees why it does not change.
  let files;
  try {
    files = await Promise.all([...DIGESTS.keys()].map(download));
  } catch (error) {
    console.error(`Boramsol: update ${SITE.version} refused, nothing changed: ${error.message}`);
    throw error;
  }
  try {
    const cache = await caches.open(CACHE_NAME);
    for (const [address, response] of files) await cache.put(address, response);
  } catch (error) {
    await caches.delete(CACHE_NAME);
    throw error;
  }
}

async function activate() {
  for (const name of await caches.keys()) {
    if (name.startsWith(CACHE_PREFIX) && name !== CACHE_NAME) await caches.delete(name);
  }
  // On the first visit the open page is taken over at once, so that what it
  // asks for from now on is kept too.
  await self.clients.claim();
}

async function answer(request, name) {
  try {
    const cache = await caches.open(CACHE_NAME);
    // Kept bytes are decoded whatever encoding the server chose, so its Vary:
    // Accept-Encoding does not matter here.
    const kept = await cache.match(addressOf(name), { ignoreVary: true });
    if (kept) return kept;
  } catch {
    // no cache storage: the network as usual
  }
  // The browser dropped the copy (short of space): the network as usual.
  return fetch(request);
}

self.addEventListener('install', (event) => {
  event.waitUntil(install());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(activate());
});

// A worker that waits takes over when asked (for one that is active already, this
// changes nothing).
self.addEventListener('message', (event) => {
  if (event.data === 'boramsol-take-over') event.waitUntil(self.skipWaiting());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || request.headers.has('range')) return;
  const name = sitePath(new URL(request.url));
  if (name) event.respondWith(answer(request, name));
});
