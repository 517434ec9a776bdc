// SPDX-License-Identifier: Apache-2.0
// The resolve hook of page_modules.mjs: a relative import that names a generated
// page module (file:///.../web/page/texts.js) gets its file in the build tree, read
// as an ES module like the page's own; every other import resolves as usual.
let places = {};

export async function initialize(data) {
  places = data.places;
}

export async function resolve(specifier, context, nextResolve) {
  if (context.parentURL && /^\.\.?\//.test(specifier)) {
    const made = places[new URL(specifier, context.parentURL).href];
    if (made) return { url: made, format: 'module', shortCircuit: true };
  }
  return nextResolve(specifier, context);
}
