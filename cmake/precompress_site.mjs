// Leaves a brotli (NAME.br, quality 11) and a gzip (NAME.gz, level 9) copy beside
// every file of the site that compresses, so that a server hands out the smaller
// one the browser accepts without compressing anything per request
// (tests/browser/serve.mjs; README: "Serving the site"). The last step of the
// site build (cmake/WebSite.cmake).
//
//   node cmake/precompress_site.mjs SITE_FOLDER
//
// A copy is made again only when its file is newer; copies whose file is gone,
// or that would not be smaller than their file, are removed.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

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
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) {
        walk(full);
        continue;
      }
      if (!entry.isFile()) continue;
      const copyOf = /^(.*)\.(br|gz)$/.exec(full);
      if (copyOf) {
        // A copy whose file went away goes too.
        if (!fs.existsSync(copyOf[1])) fs.rmSync(full);
        continue;
      }
      if (!COMPRESSED_TYPES.test(entry.name)) continue;
      const stat = fs.statSync(full);
      for (const [suffix, encode] of Object.entries(encoders())) {
        const target = full + suffix;
        let old = null;
        try {
          old = fs.statSync(target);
        } catch {
          // not made yet
        }
        if (old && old.mtimeMs >= stat.mtimeMs) continue;
        const data = fs.readFileSync(full);
        const packed = data.length >= MIN_SIZE ? encode(data) : null;
        if (packed && packed.length < data.length) {
          fs.writeFileSync(target, packed);
          made.push(target);
        } else if (old) {
          fs.rmSync(target);
        }
      }
    }
  };
  walk(root);
  return made;
}

// Run as a script (not imported): compared as real paths, since the module's URL is
// percent-encoded (a space or Hangul in the folder) and may pass through a link.
if (process.argv[1] &&
    fs.realpathSync(path.resolve(process.argv[1])) === fs.realpathSync(fileURLToPath(import.meta.url))) {
  const root = process.argv[2];
  if (!root || !fs.existsSync(root) || !fs.statSync(root).isDirectory()) {
    console.error('precompress_site: usage: precompress_site.mjs SITE_FOLDER');
    process.exit(2);
  }
  precompressSite(root);
}
