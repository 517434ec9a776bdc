// SPDX-License-Identifier: Apache-2.0
// Writes the site's service worker, sw.js, from service_worker.js and the list of
// every file the site holds with the SHA-256 of its bytes. The last step of the
// site build (cmake/WebSite.cmake): it lists whatever is in the folder then.
//
//   node web/offline/make_service_worker.mjs SITE_FOLDER [TEMPLATE]
//
// TEMPLATE is the worker's code to put after the list, service_worker.js beside this
// file unless given (the site build gives its minified copy).
//
// Left out of the list: sw.js itself, the precompressed copies (.br, .gz: the
// server hands them out for the plain file's address, which is listed), source
// maps, hidden files and what the game does not need offline (below). sw.js is
// rewritten only when its text changes.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { isRunAsScript, sha256Hex, walkFiles, writeIfChanged } from '../../cmake/site_files.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));
export const TEMPLATE = path.join(HERE, 'service_worker.js');
export const WORKER_NAME = 'sw.js';

// Not kept either, as nothing in the game needs them offline: the app's icons
// (icons/: the browser reads them from the manifest when the game is installed,
// which needs the network anyway, and keeps its own copy) and the research
// document's Markdown (research.html, which is kept, holds the same text). The
// server still hands them out; they just do not weigh on a first visit.
const NOT_NEEDED_OFFLINE = /^(icons\/|RESEARCH_BASIS\.md$)/;

export function isKept(name) {
  const base = name.split('/').pop();
  return name !== WORKER_NAME && !base.startsWith('.') && !/\.(br|gz|map)$/i.test(base) &&
    !NOT_NEEDED_OFFLINE.test(name);
}

// [[name, digest], ...] for every kept file under root, names with '/', sorted.
export function listSite(root) {
  const files = [];
  const visible = (folder) => !folder.split('/').pop().startsWith('.');
  for (const { name, full } of walkFiles(root, visible)) {
    if (isKept(name)) files.push([name, sha256Hex(fs.readFileSync(full))]);
  }
  files.sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
  return files;
}

// The text of sw.js for the site under root.
export function serviceWorkerText(root, template = fs.readFileSync(TEMPLATE, 'utf8')) {
  const files = listSite(root);
  if (!files.some(([name]) => name === 'index.html')) {
    throw new Error(`${root} holds no index.html`);
  }
  // The version changes with any file's bytes and with the worker's own code.
  const version = sha256Hex(sha256Hex(template) + '\n' + files.map((f) => f.join(' ')).join('\n')).slice(0, 20);
  const list = files.map((f) => `  ${JSON.stringify(f)}`).join(',\n');
  return '// Made by make_service_worker.mjs at the end of the site build.\n' +
    `const SITE = {\n version: ${JSON.stringify(version)},\n files: [\n${list}\n ],\n};\n\n${template}`;
}

export function writeServiceWorker(root, template = fs.readFileSync(TEMPLATE, 'utf8')) {
  const text = serviceWorkerText(root, template);
  const target = path.join(root, WORKER_NAME);
  writeIfChanged(target, text);
  return target;
}

if (isRunAsScript(import.meta.url)) {
  const [root, template = TEMPLATE] = process.argv.slice(2);
  if (!root || !fs.existsSync(root) || !fs.statSync(root).isDirectory()) {
    console.error('make_service_worker: usage: make_service_worker.mjs SITE_FOLDER [TEMPLATE]');
    process.exit(2);
  }
  try {
    writeServiceWorker(root, fs.readFileSync(template, 'utf8'));
  } catch (error) {
    console.error(`make_service_worker: ${error.message}`);
    process.exit(1);
  }
}
