// SPDX-License-Identifier: Apache-2.0
// Small file helpers shared by the steps of the site build (cmake/bundle_site.mjs,
// cmake/site_code_names.mjs, cmake/precompress_site.mjs,
// web/offline/make_service_worker.mjs).
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

// Writes data (bytes or text) to file unless the file already holds those bytes,
// so that the steps after it see an unchanged file as unchanged. Makes the file's
// folder when it has to write. Returns whether it wrote.
export function writeIfChanged(file, data) {
  const bytes = Buffer.isBuffer(data) ? data : Buffer.from(data);
  try {
    if (Buffer.compare(fs.readFileSync(file), bytes) === 0) return false;
  } catch {
    // not written yet
  }
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, bytes);
  return true;
}

// The SHA-256 of data (bytes or text, as UTF-8) in lower-case hex.
export function sha256Hex(data) {
  return crypto.createHash('sha256').update(data).digest('hex');
}

// Whether the module at moduleUrl (its import.meta.url) was run as a script rather
// than imported: compared as real paths, since the module's URL is percent-encoded
// (a space or Hangul in the folder) and may pass through a link.
export function isRunAsScript(moduleUrl) {
  return Boolean(process.argv[1]) &&
    fs.realpathSync(path.resolve(process.argv[1])) === fs.realpathSync(fileURLToPath(moduleUrl));
}

// Every regular file under root, depth first in the order the folders list them,
// as { name, full }: name relative to root with '/' between folders, full the path
// to open. A folder is entered only when enterFolder(its name) says so (all by
// default). A folder is read when the walk reaches it.
export function* walkFiles(root, enterFolder = () => true) {
  function* walk(dir, prefix) {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const name = prefix + entry.name;
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) {
        if (enterFolder(name)) yield* walk(full, name + '/');
      } else if (entry.isFile()) {
        yield { name, full };
      }
    }
  }
  yield* walk(root, '');
}
