// SPDX-License-Identifier: Apache-2.0
// Writes the site's page script, its style sheets and the service worker's code,
// bundled and minified with esbuild (web/package.json pins its version; the site
// build runs npm ci in web/ first), so that a first visit downloads one script and
// one style sheet; the readable modules stay in web/page/ (cmake/WebSite.cmake).
//
//   node cmake/bundle_site.mjs SITE_FOLDER WORKER_CODE GENERATED_FOLDER
//
// The page's modules that the build makes from content/*.json (texts.js,
// game_constants.js, palette.css: cmake/GenerateFacts.cmake) are imported by the
// page as web/page/NAME (`../texts.js`, `./palette.css`) but live in the build tree,
// in GENERATED_FOLDER (<build>/generated/page/): the bundler reads them from there.
//
// - page.js: web/page/js/main.js and every module it imports, as one ES module
//   (index.html loads it with <script type="module">).
// - page.css: web/page/page.css with the sheets it imports, in their order.
// - research.css: the research page's sheet with the palette it imports.
// - WORKER_CODE: web/offline/service_worker.js minified, not bundled: it stays a
//   plain script that make_service_worker.mjs puts after the site's list (SITE).
//
// Nothing is lowered to older syntax (no target), no comment is kept, the Korean
// texts stay UTF-8 and nothing needs eval. A file is rewritten only when its bytes
// change, so the compressed copies made after it are not made again for nothing.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { isRunAsScript, writeIfChanged } from './site_files.mjs';

const REPO = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
export const WEB = path.join(REPO, 'web');
export const PAGE = path.join(WEB, 'page');

// The esbuild that npm ci put into web/node_modules.
export function loadEsbuild() {
  const require = createRequire(path.join(WEB, 'package.json'));
  try {
    return require('esbuild');
  } catch (error) {
    if (error.code !== 'MODULE_NOT_FOUND') throw error;
    throw new Error('esbuild is not installed: run npm ci in web/ (the site build does)');
  }
}

const COMMON = {
  minify: true,
  charset: 'utf8',
  legalComments: 'none',
  logLevel: 'silent',
  write: false,
};

// What each site file is made from.
export const ENTRIES = [
  { name: 'page.js', source: path.join(PAGE, 'js', 'main.js'), options: { bundle: true, format: 'esm' } },
  { name: 'page.css', source: path.join(PAGE, 'page.css'), options: { bundle: true } },
  { name: 'research.css', source: path.join(PAGE, 'research.css'), options: { bundle: true } },
];
export const WORKER_SOURCE = path.join(WEB, 'offline', 'service_worker.js');

// The modules the build makes, by their names beside the page's own files.
export const GENERATED_MODULES = ['texts.js', 'game_constants.js', 'palette.css'];

// { 'web/page/texts.js' (absolute): '<generated>/texts.js', ... }: where each
// generated module that the page names is read from.
export function generatedPaths(generated) {
  return new Map(GENERATED_MODULES.map((name) => [path.join(PAGE, name), path.join(path.resolve(generated), name)]));
}

// An esbuild plugin that resolves an import of a generated module (from a script or
// a sheet of the page) to its file in the build tree, and says plainly when that
// file has not been made; every other import resolves as usual.
export function generatedModulesPlugin(generated) {
  const places = generatedPaths(generated);
  const escaped = GENERATED_MODULES.map((name) => name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&'));
  const filter = new RegExp(`(^|/)(${escaped.join('|')})$`);
  return {
    name: 'boramsol-generated-modules',
    setup(build) {
      build.onResolve({ filter }, (args) => {
        if (!args.resolveDir || !/^\.\.?\//.test(args.path)) return undefined;
        const target = places.get(path.resolve(args.resolveDir, args.path));
        if (!target) return undefined;
        if (!fs.existsSync(target)) {
          return { errors: [{ text: `${target} is missing: the build makes it from content/ (configure the build tree)` }] };
        }
        return { path: target };
      });
    },
  };
}

// { 'page.js': text, 'page.css': text, 'research.css': text, worker: text,
//   inputs: [every source file read] }, with the generated modules read from the
// folder `generated`.
export async function bundleSite({ generated, esbuild = loadEsbuild() } = {}) {
  if (!generated) throw new Error('bundleSite needs the folder of the generated page modules');
  const plugins = [generatedModulesPlugin(generated)];
  const out = { inputs: new Set() };
  for (const entry of ENTRIES) {
    const result = await esbuild.build({ ...COMMON, ...entry.options, entryPoints: [entry.source], metafile: true,
      outfile: entry.name, plugins });
    if (result.outputFiles.length !== 1) throw new Error(`${entry.name}: esbuild made ${result.outputFiles.length} files`);
    out[entry.name] = result.outputFiles[0].text;
    for (const input of Object.keys(result.metafile.inputs)) out.inputs.add(path.resolve(input));
  }
  const worker = await esbuild.build({ ...COMMON, entryPoints: [WORKER_SOURCE], metafile: true, outfile: 'worker.js' });
  out.worker = worker.outputFiles[0].text;
  out.inputs.add(WORKER_SOURCE);
  out.inputs = [...out.inputs].sort();
  return out;
}

// The site's scripts and style sheets are the bundle's, the game's code and the
// service worker: any other (a file that an older build made, such as a module
// that is now part of page.js) goes, with its compressed copies.
export function removeOthers(siteDir) {
  const keep = new Set([...ENTRIES.map((e) => e.name), 'sw.js']);
  for (const name of fs.existsSync(siteDir) ? fs.readdirSync(siteDir) : []) {
    const plain = name.replace(/\.(br|gz)$/, '');
    if (!/\.(js|css)$/.test(plain) || keep.has(plain) || /^boramsol\./.test(plain)) continue;
    fs.rmSync(path.join(siteDir, name), { force: true });
  }
}

if (isRunAsScript(import.meta.url)) {
  const [siteDir, workerCode, generated] = process.argv.slice(2);
  if (!siteDir || !workerCode || !generated) {
    console.error('bundle_site: usage: bundle_site.mjs SITE_FOLDER WORKER_CODE GENERATED_FOLDER');
    process.exit(2);
  }
  try {
    const made = await bundleSite({ generated });
    removeOthers(siteDir);
    for (const { name } of ENTRIES) writeIfChanged(path.join(siteDir, name), made[name]);
    writeIfChanged(workerCode, made.worker);
  } catch (error) {
    const messages = error.errors ? error.errors.map((e) => `${e.location ? `${e.location.file}:${e.location.line}: ` : ''}${e.text}`) : [];
    console.error(`bundle_site: ${messages.length ? messages.join('\n') : error.message}`);
    process.exit(1);
  }
}
