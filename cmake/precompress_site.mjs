// SPDX-License-Identifier: Apache-2.0
// Leaves a brotli (NAME.br, quality 11) and a gzip (NAME.gz, level 9) copy beside
// every file of the site that compresses, so that a server hands out the smaller
// one the browser accepts without compressing anything per request
// (tests/browser/serve.mjs; docs/hosting.md: "Serving the site"). The last step of the
// site build (cmake/WebSite.cmake).
//
//   node cmake/precompress_site.mjs SITE_FOLDER
//
// A copy is made again only when its file is newer; copies whose file is gone,
// or that would not be smaller than their file, are removed.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { isRunAsScript, walkFiles } from './site_files.mjs';

export const COMPRESSED_TYPES = /\.(html|js|mjs|css|wasm|svg|md|json|webmanifest|txt|xml|ico)$/i;
const MIN_SIZE = 512;

function encoders() {
  return {
    '.br': (data) => zlib.brotliCompressSync(data, {
      params: {
        [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
        [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length,
      },
    }),
    '.gz': (data) => zlib.gzipSync(data, { level: 9 }),
  };
}

export function precompressSite(root) {
  const made = [];
  for (const { name, full } of walkFiles(root)) {
    const copyOf = /^(.*)\.(br|gz)$/.exec(full);
    if (copyOf) {
      // A copy whose file went away goes too.
      if (!fs.existsSync(copyOf[1])) fs.rmSync(full);
      continue;
    }
    if (!COMPRESSED_TYPES.test(path.basename(name))) continue;
    const stat = fs.statSync(full);
    let data = null;   // read when the first copy needs making
    for (const [suffix, encode] of Object.entries(encoders())) {
      const target = full + suffix;
      let old = null;
      try {
        old = fs.statSync(target);
      } catch {
        // not made yet
      }
      if (old && old.mtimeMs >= stat.mtimeMs) continue;
      data ??= fs.readFileSync(full);
      const packed = data.length >= MIN_SIZE ? encode(data) : null;
      if (packed && packed.length < data.length) {
        fs.writeFileSync(target, packed);
        made.push(target);
      } else if (old) {
        fs.rmSync(target);
      }
    }
  }
  return made;
}

if (isRunAsScript(import.meta.url)) {
  const root = process.argv[2];
  if (!root || !fs.existsSync(root) || !fs.statSync(root).isDirectory()) {
    console.error('precompress_site: usage: precompress_site.mjs SITE_FOLDER');
    process.exit(2);
  }
  precompressSite(root);
}
