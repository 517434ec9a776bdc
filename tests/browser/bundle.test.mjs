// The site's scripts and style sheets as the build minifies them: smaller, with
// every name the page and the game share kept, and doing what their sources do.
//   Run: node --test tests/browser/minify.test.mjs (the last test needs the built site)
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import {
  findEmscripten, loadTools, minifyScript, minifyStyle, sameProgram,
} from '../../cmake/minify_site.mjs';
import { REPO, siteFolder } from './harness.mjs';

const tools = loadTools(findEmscripten());
const parse = (text) => tools.acorn.parse(text, { ecmaVersion: 'latest', sourceType: 'script' });

describe('style sheets', () => {
  test('lose comments, indentation and blank lines, and nothing else', () => {
    const cases = [
      // [source, minified]
      ['/* a */\n.a {\n  color: red; /* why */\n\n  margin: 0 auto;\n}\n', '.a {\ncolor: red;\nmargin: 0 auto;\n}\n'],
      ['.a   .b,\t.c > .d { width: calc(100% - 2 * 8px); }', '.a .b, .c > .d { width: calc(100% - 2 * 8px); }\n'],
      // Strings as they are, comment marks and runs of spaces included.
      [`.a::before { content: "/* not  a comment */"; font-family: 'A  B', "C\\"  D"; }`,
        `.a::before { content: "/* not  a comment */"; font-family: 'A  B', "C\\"  D"; }\n`],
      [".a { background: url('x  y.png') }", ".a { background: url('x  y.png') }\n"],
      // A comment that parts two tokens stays (empty); one beside a space goes.
      ['.a/* x */.b { margin: 0/**/auto; padding: 0 /* x */ 1px }', '.a/**/.b { margin: 0/**/auto; padding: 0 1px }\n'],
      // An escape keeps the space it ends with, and an escaped space stays one.
      ['.a\\20  .b, .c\\  .d {}', '.a\\20  .b, .c\\  .d {}\n'],
      ['', ''],
      ['/* only a comment */\n', ''],
    ];
    for (const [source, minified] of cases) assert.equal(minifyStyle(source), minified, source);
  });

  test('an unclosed comment or string is an error, not a guess', () => {
    assert.throws(() => minifyStyle('.a { color: red; } /* open'), /comment .* not closed/);
    assert.throws(() => minifyStyle('.a { content: "open\n}'), /string .* not closed/);
  });
});

describe('scripts', () => {
  const source = `
    var Shared = (function () {
      'use strict';
      var counterOfCalls = 0;
      function describeThing(longParameterName, { width, height = 2 } = {}) {
        counterOfCalls += 1;
        const label = \`\${longParameterName}: \${width} x \${height}\`;
        return { label, "quoted key": counterOfCalls, nested: { label } };
      }
      window.__pageHook = { describe: describeThing, calls: () => counterOfCalls };
      try { undefinedGlobal; } catch { counterOfCalls -= 0; }
      return { describeThing: describeThing };
    })();
    function topLevelHelper(x) { return Shared.describeThing('t', { width: x }).label; }
  `;

  test('keep top-level names, properties, globals and texts, shorten the rest, and run the same', () => {
    const out = minifyScript(source, tools);
    assert.ok(out.length < source.length * 0.7, out);
    for (const kept of ['var Shared=', 'function topLevelHelper(', 'window.__pageHook', 'describeThing:',
      '"quoted key"', 'undefinedGlobal', '"use strict"', 'nested:', 'label']) {
      assert.ok(out.includes(kept), `${kept} in ${out}`);
    }
    for (const local of ['counterOfCalls', 'longParameterName']) assert.ok(!out.includes(local), `${local} in ${out}`);
    const run = (code) => {
      const context = { window: {} };
      vm.runInNewContext(`${code}\n;globalThis.result = [topLevelHelper(3), JSON.stringify(window.__pageHook.describe('a')),
        window.__pageHook.calls(), JSON.stringify(Shared.describeThing('b', { width: 1, height: 5 }))];`, context);
      return JSON.stringify(context.result);   // (an array of another realm)
    };
    assert.equal(run(out), run(source));
  });

  test('the check after minifying accepts new local names only', () => {
    const base = 'var top = 1; function f(localName) { return localName + top + obj.prop + { key: 2 }.key + "text"; }';
    assert.equal(sameProgram(parse(base), parse(base.replaceAll('localName', 'a'))), true);
    const changed = [
      [base.replace('var top = 1; ', 'var renamed = 1; ').replace('+ top', '+ renamed'), /name top became renamed/],
      [base.replace('obj.prop', 'obj.p'), /name prop became p/],
      [base.replace('obj.prop', 'x.prop'), /name obj became x/],
      [base.replace('{ key: 2 }.key', '{ k: 2 }.key'), /name key became k/],
      [base.replace('"text"', '"other"'), /literal "text" became "other"/],
      [base.replace('+ "text"', '- "text"'), /operator/],
      [base.replace('return localName', 'return localName, 0'), /became SequenceExpression/],
    ];
    for (const [after, error] of changed) assert.throws(() => sameProgram(parse(base), parse(after)), error, after);
  });
});

// Needs the built site (scripts/web.sh --build-only, or BORAMSOL_SITE).
test('the built site holds its scripts and style sheets minified from their sources, the worker\'s code too', () => {
  const site = siteFolder();
  const read = (file) => fs.readFileSync(file, 'utf8');
  for (const name of ['page.js', 'log_view.js', 'offline.js']) {
    const shipped = read(path.join(site, name));
    assert.equal(shipped, minifyScript(read(path.join(REPO, 'web', 'page', name)), tools), name);
  }
  for (const name of ['page.css', 'log_view.css', 'research.css']) {
    assert.equal(read(path.join(site, name)), minifyStyle(read(path.join(REPO, 'web', 'page', name))), name);
  }
  const worker = read(path.join(site, 'sw.js'));
  const code = minifyScript(read(path.join(REPO, 'web', 'offline', 'service_worker.js')), tools);
  assert.ok(worker.endsWith(`\n};\n\n${code}`), 'sw.js is the list, then the minified code');
  // What the game's code calls on the page (platform/web_page.cpp).
  const page = read(path.join(site, 'page.js'));
  for (const name of ['window.__pellamGameUi=', 'window.__pellamCanvasMetrics=', 'consumeAction:', 'focusCanvas:',
    'setState:']) {
    assert.ok(page.includes(name), name);
  }
});
