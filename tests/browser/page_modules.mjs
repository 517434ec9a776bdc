// SPDX-License-Identifier: Apache-2.0
// The page's own modules (web/page/js/), imported in Node as they are, for the tests
// of their rules. They import the modules that the build makes from content/*.json
// as web/page/texts.js and the like (`../texts.js`), which live in the build tree:
// a resolve hook (page_module_hooks.mjs) sends those imports there, as the site's
// bundler does (cmake/bundle_site.mjs).
//   BORAMSOL_GENERATED_PAGE   folder of the generated modules (default: generated/page
//                             beside the site folder, i.e. build-web/generated/page)
import fs from 'node:fs';
import { register } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { PAGE, generatedPaths } from '../../cmake/bundle_site.mjs';
import { siteFolder } from './harness.mjs';

export function generatedFolder() {
  return path.resolve(process.env.BORAMSOL_GENERATED_PAGE || path.join(siteFolder(), '..', 'generated', 'page'));
}

let registered = false;

// The module web/page/RELATIVE ('js/blocks.js'), with its generated imports found.
export async function importPage(relative) {
  if (!registered) {
    const places = {};
    for (const [named, made] of generatedPaths(generatedFolder())) {
      if (!fs.existsSync(made)) {
        throw new Error(`${made} is missing: build the browser build first (scripts/web.sh --build-only), ` +
          'or point BORAMSOL_GENERATED_PAGE at the folder of the generated page modules');
      }
      places[pathToFileURL(named).href] = pathToFileURL(made).href;
    }
    register('./page_module_hooks.mjs', import.meta.url, { data: { places } });
    registered = true;
  }
  return import(pathToFileURL(path.join(PAGE, relative)).href);
}
