// SPDX-License-Identifier: Apache-2.0
// The dialogs' words on the page's own layouts, beside the game's: where the game's
// sentence speaks of keys (스페이스바, Esc 키, 방향키) that a touch screen does not
// have, a touch screen shows the same sentence in touch words; the game's end adds a
// word of praise. The picture's layout and the desktop keep the game's texts as
// they are. The kickers above the titles ("ROUND CLEAR") are left out on a touch
// screen's layout by the style sheet (korean_text.css).
import { TEXTS } from '../texts.js';
import { page } from './elements.js';
import { setText } from './dom.js';
import { text } from './values.js';

const TOUCH_BODIES = new Map([
  [TEXTS.level_complete_body, TEXTS.touch_level_complete_body],
  [TEXTS.last_level_complete_body, TEXTS.touch_last_level_complete_body],
  [TEXTS.guide_body, TEXTS.touch_guide_body],
]);

// A line of the guide that tells the keys.
const KEYS_LINE = /방향키|스페이스|Esc/;

// The words for a dialog's body: the game's, or on a touch layout their touch form.
export function dialog_body(body, touch) {
  return (touch && TOUCH_BODIES.get(body)) || body;
}

// A line of the guide text ("- " lines are its list's items): on a touch layout the
// line on the keys says how to choose by touch instead.
export function guide_line(line, touch) {
  return touch && line.indexOf('- ') === 0 && KEYS_LINE.test(line) ? TEXTS.touch_guide_keys : line;
}

// The praise under the game's end, on the page's own layouts; '' elsewhere.
export function dialog_praise(state, pageLayout) {
  const ended = !!state && !!state.modalVisible && text(state.modalKicker) === TEXTS.game_complete_kicker;
  return pageLayout && ended ? TEXTS.game_complete_praise : '';
}

function mediaMatches(query) {
  try {
    return !!window.matchMedia && window.matchMedia(query).matches;
  } catch (e) {
    return false;
  }
}

// The page's own layout, and on a touch screen.
export function pageLayout() {
  return document.documentElement.classList.contains('compact');
}

export function touchLayout() {
  return pageLayout() && mediaMatches('(pointer: coarse)');
}

// A score ("5 / 5", "87 / 100") at the end of a summary's line.
const SCORE = /\d+ \/ \d+$/;

// Keeps a score's numbers on one line: the score is put in a span of its own, the
// line's text staying as it was (so that the dialog leaves the line alone).
function keepScoresWhole(list) {
  for (const item of list.children) {
    if (item.firstElementChild) continue;
    const m = SCORE.exec(item.textContent);
    if (!m) continue;
    const score = document.createElement('span');
    score.className = 'score';
    score.textContent = m[0];
    item.textContent = item.textContent.slice(0, m.index);
    item.appendChild(score);
  }
}

// Writes the dialog's body and its praise for the state shown.
export function createDialogWords() {
  const body = page.dialogBody;
  const lines = page.dialogLines;
  const praise = document.createElement('p');
  praise.id = 'dialog-praise';
  praise.className = 'dialog-praise';
  praise.hidden = true;
  body.insertAdjacentElement('afterend', praise);

  function render(state) {
    setText(body, dialog_body(text(state.modalBody), touchLayout()));
    const words = dialog_praise(state, pageLayout());
    setText(praise, words);
    praise.hidden = words === '';
    keepScoresWhole(lines);
  }

  return { render };
}
