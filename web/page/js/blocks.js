// SPDX-License-Identifier: Apache-2.0
// What the page knows of the shapes in the game's state object: its content
// blocks, its dialogs and its screens. Every other part of the page asks here.
//
// The game's content blocks (its texts placed on the picture) carry no name of
// their kind, only their place, text and style, so a block is known by its
// padding, which the game (engine/choice_engine.cpp) and this rule both take from
// content/game_numbers.json. There are three:
//
//   'ending'  an ending on its option button
//   'mark'    the tag on an ending after an answer ("천천히 배우기": the right
//             one, hers)
//   'text'    a centred text: the first half of the proverb, the study lines
//             and their hints
//
// Anything else is 'unknown' (also a block that is not an object). A browser
// test plays every screen and fails on an 'unknown' block of the real state
// objects, so a change of style in the game shows there, not on a phone.
import {
  ENDING_BLOCK_PADDING_X,
  ENDING_BLOCK_PADDING_Y,
  MARK_BLOCK_PADDING_X,
  MARK_BLOCK_PADDING_Y,
  MENU_ACTION,
  NEXT_ACTION,
  TEXT_BLOCK_PADDING_X,
  TEXT_BLOCK_PADDING_Y,
} from '../game_constants.js';
import { TEXTS } from '../texts.js';
import { lines, number, text } from './values.js';

const BLOCK_KINDS = [
  { kind: 'ending', paddingX: ENDING_BLOCK_PADDING_X, paddingY: ENDING_BLOCK_PADDING_Y },
  { kind: 'mark', paddingX: MARK_BLOCK_PADDING_X, paddingY: MARK_BLOCK_PADDING_Y },
  { kind: 'text', paddingX: TEXT_BLOCK_PADDING_X, paddingY: TEXT_BLOCK_PADDING_Y },
];

export function block_kind(block) {
  if (!block || typeof block !== 'object') return 'unknown';
  for (const shape of BLOCK_KINDS) {
    if (block.paddingX === shape.paddingX && block.paddingY === shape.paddingY) return shape.kind;
  }
  return 'unknown';
}

export function content_blocks(state) {
  return state && Array.isArray(state.contentBlocks) ? state.contentBlocks : [];
}

// The question on the screen: the first centred text, and the endings in their
// order ('' and none when no question shows).
export function question_of(state) {
  let prompt = '';
  const endings = [];
  for (const block of content_blocks(state)) {
    const kind = block_kind(block);
    if (kind === 'ending') endings.push(text(block.text));
    else if (kind === 'text' && !prompt) prompt = text(block.text);
  }
  return { prompt, endings };
}

// The guide's dialog is the one with the game's guide kicker (GUIDE_KICKER of
// content/page_texts.json); it also shows the guide text.
const GUIDE_KICKER = TEXTS.guide_kicker;

export function is_guide_dialog(state) {
  return !!state && !!state.modalVisible && text(state.modalKicker) === GUIDE_KICKER;
}

// The summary between two levels: a dialog whose buttons go on ("next") or back
// to the menu ("menu"); the session is still open there.
export function is_level_summary(state) {
  return !!state && !!state.modalVisible && text(state.primaryAction) === NEXT_ACTION &&
    text(state.secondaryAction) === MENU_ACTION;
}

// A game is in play: a question, its message, or the level summary.
export function game_in_play(state) {
  if (!state) return false;
  if (state.hudVisible) return true;
  return is_level_summary(state);
}

// A question is new when its level, number or text differs; '' when none shows.
export function question_key(state, question) {
  if (!state.hudVisible || !question.endings.length) return '';
  return JSON.stringify([lines(state.leftLines), question.prompt, question.endings]);
}

// The state object carries the answer message but not its colour: the message
// for a right answer is shown in the success colour, every other one as an error.
export function message_tone(message) {
  return message === TEXTS.correct ? 'success' : 'error';
}

// The state's answer record ("천천히 배우기": the message waits for "다음"), checked;
// null when no message waits.
export function answer_of(state) {
  const a = state && state.answer;
  if (!a || typeof a !== 'object' || !state.hudVisible || text(state.toastText) === '') return null;
  return {
    proverb: text(a.proverb),
    rightIndex: number(a.rightIndex, -1),
    chosenIndex: number(a.chosenIndex, -1),
    rightLabel: text(a.rightLabel),
    chosenLabel: text(a.chosenLabel),
    continueLabel: text(a.continueLabel),
    continueAction: text(a.continueAction),
  };
}

// A waiting message is new when its question or text differs; '' when none waits.
export function answer_key(state) {
  const a = answer_of(state);
  return a ? JSON.stringify([lines(state.leftLines), text(state.toastText), a.proverb]) : '';
}

// The words for a wrong answer's waiting message, beside the game's own: the right
// ending by its number and text, and the number she chose ('' for each when her
// answer was right or the record does not say).
export function answer_words(state) {
  const a = answer_of(state);
  const none = { right: '', chosen: '' };
  if (!a || a.rightIndex < 0 || a.chosenIndex === a.rightIndex) return none;
  const endings = question_of(state).endings;
  if (a.rightIndex >= endings.length) return none;
  const fill = (template, number, ending) =>
    template.replace('{number}', String(number)).replace('{ending}', ending);
  return {
    right: fill(TEXTS.right_answer_is, a.rightIndex + 1, endings[a.rightIndex]),
    chosen: a.chosenIndex >= 0 && a.chosenIndex < endings.length
      ? fill(TEXTS.chosen_answer_was, a.chosenIndex + 1, '') : '',
  };
}
