// The page shows its own copies of some of the game's texts (the menu, the guide
// and the message for a right answer, web/page/texts.js); they must stay equal to
// content/language.h.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { REPO, pressGuardFrames } from './harness.mjs';
import { TEXTS } from '../../web/page/texts.js';
import { PRESS_GUARD_FRAMES } from '../../web/page/game_constants.js';

function cppUnescape(body) {
  return body.replace(/\\(["\\ntr])/g, (_, c) => ({ n: '\n', t: '\t', r: '\r' })[c] || c);
}

// The value of `inline constexpr std::string_view NAME = "..." "...";`.
function cppConstant(source, name) {
  const m = source.match(new RegExp(`\\b${name}\\s*=\\s*((?:\\s*"(?:[^"\\\\]|\\\\.)*")+)\\s*;`));
  assert.ok(m, `${name} not found in content/language.h`);
  return [...m[1].matchAll(/"((?:[^"\\]|\\.)*)"/g)].map((part) => cppUnescape(part[1])).join('');
}

// The text stored under `key` in TRANSLATIONS: {"key", "text"} or {"key", CONSTANT}.
function cppTranslation(source, key) {
  const m = source.match(new RegExp(`\\{\\s*"${key}"\\s*,\\s*(?:"((?:[^"\\\\]|\\\\.)*)"|([A-Z_]+))\\s*\\}`));
  assert.ok(m, `translation "${key}" not found in content/language.h`);
  return m[1] !== undefined ? cppUnescape(m[1]) : cppConstant(source, m[2]);
}

test('the page\'s copies of the game\'s texts equal content/language.h', () => {
  const header = fs.readFileSync(path.join(REPO, 'content', 'language.h'), 'utf8');
  const page = TEXTS;
  const cases = [
    ['title', cppConstant(header, 'GAME_TITLE')],
    ['subtitle', cppConstant(header, 'GAME_SUBTITLE')],
    ['paper_basis', cppConstant(header, 'PAPER_BASIS')],
    ['press_i', cppTranslation(header, 'press_i')],
    ['correct', cppTranslation(header, 'correct')],
    ['gentle_learning', cppTranslation(header, 'gentle_learning')],
    ['gentle_on', cppTranslation(header, 'gentle_on')],
    ['gentle_off', cppTranslation(header, 'gentle_off')],
  ];
  for (const [key, expected] of cases) assert.equal(page[key], expected, `page text "${key}"`);

  // The guide: one entry per line of LICENSE_TEXT, whose every line ends with a line break.
  const guide = cppConstant(header, 'LICENSE_TEXT');
  assert.ok(guide.endsWith('\n'));
  assert.deepEqual(page.guide, guide.slice(0, -1).split('\n'));
});

test('the page\'s press guard is the game\'s', () => {
  assert.equal(PRESS_GUARD_FRAMES, pressGuardFrames());
});
