// SPDX-License-Identifier: Apache-2.0
// "천천히 배우기" (the menu's toggle, kept in localStorage, off until chosen): the
// game is told with the words "gentle on" and "gentle off"; its answer's message
// then waits for "다음" (the word "continue"), and the state object carries an
// `answer` record: the whole proverb, the right ending and the one chosen, and the
// labels. This module keeps the choice and draws the waiting message's panel.
import { GENTLE_OFF_ACTION, GENTLE_ON_ACTION } from '../game_constants.js';
import { TEXTS } from '../texts.js';
import { answer_of, answer_words, message_tone } from './blocks.js';
import { page } from './elements.js';
import { setText } from './dom.js';
import { text } from './values.js';

const GENTLE_KEY = 'boramsol.gentle';

function gentleStored() {
  try {
    return window.localStorage.getItem(GENTLE_KEY) === 'on';
  } catch (e) {
    return false;
  }
}

// endingButtons() the page's endings.
export function createGentle({ queueAction, endingButtons }) {
  const root = document.documentElement;
  const canvas = page.canvas;
  const gentleButton = page.gentleButton;
  const answerPanel = page.answer;
  const answerMessage = page.answerMessage;
  const answerProverb = page.answerProverb;
  // A wrong answer's words for the right ending, under the game's message.
  const answerRight = document.createElement('p');
  answerRight.id = 'answer-right';
  answerRight.className = 'answer-right';
  answerMessage.insertAdjacentElement('afterend', answerRight);
  const answerNext = page.answerNext;
  let gentleSession = gentleStored();

  function show() {
    gentleButton.setAttribute('aria-pressed', gentleSession ? 'true' : 'false');
    setText(page.gentleState, gentleSession ? TEXTS.gentle_on : TEXTS.gentle_off);
  }

  function tell() {
    queueAction(gentleSession ? GENTLE_ON_ACTION : GENTLE_OFF_ACTION);
  }

  function onGentleButton() {
    gentleSession = !gentleSession;
    try {
      if (gentleSession) window.localStorage.setItem(GENTLE_KEY, 'on');
      else window.localStorage.removeItem(GENTLE_KEY);
    } catch (e) {
      // Not kept (storage blocked); it still holds for this visit.
    }
    show();
    tell();
  }

  // The game hears a kept choice before its first frame's press can need it, and
  // again after the page comes back from the back-forward cache.
  function tellIfOn() {
    if (gentleSession) tell();
  }

  function renderAnswer(state) {
    const a = answer_of(state);
    const wasShown = !answerPanel.hidden;
    answerPanel.hidden = !a;
    root.classList.toggle('answer-waits', !!a);
    if (!a) return;
    const message = text(state.toastText);
    setText(answerMessage, message);
    answerMessage.dataset.tone = message_tone(message);
    answerPanel.dataset.tone = message_tone(message);
    const words = answer_words(state).right;
    setText(answerRight, words);
    answerRight.hidden = words === '';
    setText(answerProverb, a.proverb);
    setText(answerNext, a.continueLabel);
    answerNext.dataset.action = a.continueAction;
    // The keys go to "다음" (where a press of Space or Return presses it), unless
    // another control of the page has them.
    if (!wasShown) {
      const active = document.activeElement;
      const free = !active || active === document.body || active === canvas ||
                   endingButtons().indexOf(active) >= 0;
      if (free) answerNext.focus({ preventScroll: true });
    }
  }

  function listen() {
    gentleButton.addEventListener('click', onGentleButton);
    setText(page.gentleName, TEXTS.gentle_learning);
    show();
  }

  return { renderAnswer, tellIfOn, listen };
}
