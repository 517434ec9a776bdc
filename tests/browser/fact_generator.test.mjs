// SPDX-License-Identifier: Apache-2.0
// The page's texts module, its numbers module, its palette sheet and the texts of its
// HTML are made by cmake/GenerateFacts.cmake from content/*.json. Here the generator
// runs on its fixture (tests/content/fact_fixture/: quotes, backslashes, line breaks, Korean,
// HTML's own characters, what CMake would take for a list or a variable) and the texts
// must reach JavaScript, HTML and the web app manifest exactly as they were written; data with a fault must
// stop the build and say where.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { REPO } from './harness.mjs';

const FIXTURE = path.join(REPO, 'tests', 'content', 'fact_fixture');
const GENERATOR = path.join(REPO, 'cmake', 'GenerateFacts.cmake');

const TRICKY = '할머니가 "좋아요" 하셨다; C:\\게임\\ [끝] ${NOT_A_VARIABLE} @NOT_A_VARIABLE@ ' +
  "<b>&amp;</b> 'yes'\n둘째 줄\t탭";

function generate(out, { texts = path.join(FIXTURE, 'texts.json'), html = true } = {}) {
  const args = [
    `-DTEXTS=${texts}`,
    `-DPALETTE=${path.join(FIXTURE, 'palette.json')}`,
    `-DNUMBERS=${path.join(FIXTURE, 'game_numbers.json')}`,
    `-DOUT=${out}`,
    '-DNAMESPACE=fact_fixture',
  ];
  if (html) {
    args.push(`-DHTML_IN=${path.join(FIXTURE, 'page.html.in')}`, `-DHTML_OUT=${path.join(out, 'page.html')}`,
      `-DMANIFEST_IN=${path.join(FIXTURE, 'app.webmanifest.in')}`, `-DMANIFEST_OUT=${path.join(out, 'app.webmanifest')}`);
  }
  return spawnSync('cmake', [...args, '-P', GENERATOR], { encoding: 'utf8' });
}

function tempFolder(t) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'boramsol-facts-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  return folder;
}

// What an Emscripten --js-library file hands the linker.
function libraryOf(file) {
  const library = {};
  new Function('mergeInto', 'LibraryManager', fs.readFileSync(file, 'utf8'))(
    (target, items) => Object.assign(target, items), { library });
  return library;
}

// The browser store reads the game's numbers from the library made of them: a function
// that does so without naming it in its __deps fails only when the browser calls it, and
// a name misspelt reads as undefined.
test('the browser store names the facts it reads, and each one it reads exists', (t) => {
  const out = tempFolder(t);
  const run = spawnSync('cmake', [
    `-DTEXTS=${path.join(REPO, 'content', 'texts.json')};${path.join(REPO, 'content', 'page_texts.json')}`,
    `-DPALETTE=${path.join(REPO, 'content', 'palette.json')}`,
    `-DNUMBERS=${path.join(REPO, 'content', 'game_numbers.json')}`, `-DOUT=${out}`, '-P', GENERATOR,
  ], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  const facts = libraryOf(path.join(out, 'platform', 'game_facts.js')).$boramsolFacts;
  const storage = libraryOf(path.join(REPO, 'platform', 'web_storage.js'));
  const readers = Object.keys(storage).filter((name) => typeof storage[name] === 'function' &&
    String(storage[name]).includes('boramsolFacts'));
  assert.ok(readers.length > 0);
  for (const name of readers) {
    assert.ok((storage[`${name}__deps`] || []).includes('$boramsolFacts'), `${name} does not name $boramsolFacts`);
    for (const [, fact] of String(storage[name]).matchAll(/boramsolFacts\.([A-Za-z_]+)/g)) {
      assert.ok(fact in facts, `${name} reads boramsolFacts.${fact}, which content/game_numbers.json does not have`);
    }
  }
});

test('the fixture\'s texts, numbers and colours reach the page unchanged', async (t) => {
  const out = tempFolder(t);
  const run = generate(out);
  assert.equal(run.status, 0, run.stderr);

  const { TEXTS } = await import(pathToFileURL(path.join(out, 'page', 'texts.js')));
  assert.deepEqual(TEXTS, {
    tricky: TRICKY,
    ends_with_backslash: '끝에 \\',
    empty: '',
    guide: ['첫 줄 "따옴표"', '', '셋째 줄 \\ ;'],
    plain: '보통 글',
    page_only: '페이지 "전용" <글> & 끝',
  });
  const numbers = await import(pathToFileURL(path.join(out, 'page', 'game_constants.js')));
  assert.deepEqual({ ...numbers }, { SHARED_NUMBER: 24, WORD_LIST: ['a;b', '"q"', '끝 \\', ''] });
  assert.ok(Object.isFrozen(numbers.WORD_LIST));
  // The game's own JavaScript gets every number, word and list, the C++ ones too.
  assert.deepEqual(libraryOf(path.join(out, 'platform', 'game_facts.js')).$boramsolFacts,
    { SHARED_NUMBER: 24, CPP_ONLY: -3, WORD_LIST: ['a;b', '"q"', '끝 \\', ''] });

  // Every character that means something to HTML is written as a reference.
  const html = fs.readFileSync(path.join(out, 'page.html'), 'utf8');
  assert.equal(html,
    '<p title="할머니가 &quot;좋아요&quot; 하셨다; C:\\게임\\ [끝] ${NOT_A_VARIABLE} @NOT_A_VARIABLE@ ' +
    '&lt;b&gt;&amp;amp;&lt;/b&gt; &#39;yes&#39;\n둘째 줄\t탭">페이지 &quot;전용&quot; &lt;글&gt; &amp; 끝</p>' +
    '<p>보통 글</p><meta content="#0102fe">\n');

  // The manifest's texts are escaped for JSON strings, not for HTML.
  const manifest = JSON.parse(fs.readFileSync(path.join(out, 'app.webmanifest'), 'utf8'));
  assert.deepEqual(manifest, { name: TRICKY, short_name: '보통 글', theme_color: '#0102fe' });

  // The sheet without its comments (the data's docs) and the lines they leave empty.
  const css = fs.readFileSync(path.join(out, 'page', 'palette.css'), 'utf8')
    .replace(/\/\*[\s\S]*?\*\//g, '').replace(/^\s*\n/gm, '');
  assert.match(css, /:root \{\n {2}--ink: #0102fe;\n {2}--shadow: rgba\(1, 2, 3, 0\.5\);\n\}/);
  assert.match(css, /@media \(prefers-contrast: more\) \{\n {2}:root \{\n {4}--ink: #000000;\n {2}\}\n\}/);
  assert.doesNotMatch(css, /--paper/, 'a colour without a custom property stays off the page');
});

test('a file that would not change is left alone, so nothing is rebuilt', (t) => {
  const out = tempFolder(t);
  assert.equal(generate(out).status, 0);
  const file = path.join(out, 'page', 'texts.js');
  const old = new Date(2000, 0, 1);
  fs.utimesSync(file, old, old);
  assert.equal(generate(out).status, 0);
  assert.equal(fs.statSync(file).mtimeMs, old.getTime());
});

test('data with a fault stops the generator and names the place', (t) => {
  const good = JSON.parse(fs.readFileSync(path.join(FIXTURE, 'texts.json'), 'utf8'));
  const cases = [
    ['a key twice in a table', (d) => d.tables[0].entries.push(['plain', '또']), /plain is in TABLE twice/],
    ['a name twice', (d) => d.named[0].texts.push({ name: 'EMPTY_TEXT', text: '' }), /EMPTY_TEXT is named twice/],
    ['a page key twice', (d) => { d.page.plain = '또'; }, /page key plain is given twice/],
    ['same_as naming nothing', (d) => d.tables[0].entries.push(['x', { same_as: 'NO_SUCH' }]), /NO_SUCH/],
    ['a text that is no string', (d) => d.named[0].texts.push({ name: 'NUMBER', text: 3 }), /texts\[4\]\.text: a STRING was expected/],
    ['a name not in capitals', (d) => d.named[0].texts.push({ name: 'lower', text: '' }), /"lower"/],
    ['a text without its name', (d) => d.named[0].texts.push({ text: '' }), /named\[0\]\.texts\[4\]/],
    ['a line with a line break', (d) => d.named[0].texts[3].lines.push('둘\n셋'), /line break of its own/],
  ];
  for (const [what, spoil, message] of cases) {
    const folder = tempFolder(t);
    const data = structuredClone(good);
    spoil(data);
    const texts = path.join(folder, 'texts.json');
    fs.writeFileSync(texts, JSON.stringify(data));
    const run = generate(path.join(folder, 'out'), { texts, html: false });
    assert.notEqual(run.status, 0, `${what}: the generator went on`);
    // CMake wraps a message's lines: read it as one.
    assert.match(run.stderr.replace(/\s+/g, ' '), message, what);
  }

  // A placeholder of the HTML that names no text.
  const folder = tempFolder(t);
  const template = path.join(folder, 'page.html.in');
  fs.writeFileSync(template, '<p>{{no_such_text}}</p>\n');
  const run = spawnSync('cmake', [
    `-DTEXTS=${path.join(FIXTURE, 'texts.json')}`, `-DPALETTE=${path.join(FIXTURE, 'palette.json')}`,
    `-DNUMBERS=${path.join(FIXTURE, 'game_numbers.json')}`, `-DOUT=${folder}`,
    `-DHTML_IN=${template}`, `-DHTML_OUT=${path.join(folder, 'page.html')}`, '-P', GENERATOR,
  ], { encoding: 'utf8' });
  assert.notEqual(run.status, 0);
  assert.match(run.stderr.replace(/\s+/g, ' '), /\{\{no_such_text\}\} names no page/);
});
