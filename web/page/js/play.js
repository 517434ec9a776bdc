// SPDX-License-Identifier: Apache-2.0
// The question and its endings drawn by the page (small screens and an upright
// tablet): where the 1440 × 900 picture would be shown at under half its size the
// page draws the question and its endings itself, in type an older player can
// read, from the texts the game hands over, and a press on an ending sends
// "answer N" (N from 1), which the game takes exactly as a tap on that ending of
// its canvas. The canvas is then kept out of sight.
import { ANSWER_ACTION_PREFIX } from '../game_constants.js';
import { TEXTS } from '../texts.js';
import { page } from './elements.js';
import { setText } from './dom.js';
import { isActivationKey } from './focus.js';
import { text } from './values.js';

// compact() the page's own layout is on; answerOf(state) the waiting answer;
// usingKeys() the last press was a key.
export function createPlay({ compact, answerOf, queueAction, pressGuard, usingKeys }) {
  const play = page.play;
  const playPrompt = page.playPrompt;
  const playEndings = page.playEndings;
  const canvas = page.canvas;
  let chosenEnding = -1;
  let focusWanted = false;

  function isShown() { return compact() && !play.hidden; }

  function endingButtons() { return Array.prototype.slice.call(playEndings.children); }

  function onEnding(event) {
    const button = event.currentTarget;
    if (button.getAttribute('aria-disabled') === 'true') return;
    if (pressGuard.questionTooSoon()) return;
    const index = Number(button.dataset.index);
    chosenEnding = index;
    queueAction(ANSWER_ACTION_PREFIX + (index + 1));
  }

  function newEndingButton() {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'ending';
    const numberText = document.createElement('span');
    numberText.className = 'ending-number';
    numberText.setAttribute('aria-hidden', 'true');
    const label = document.createElement('span');
    label.className = 'ending-text';
    const tagText = document.createElement('span');
    tagText.className = 'ending-tag';
    tagText.setAttribute('aria-hidden', 'true');
    tagText.hidden = true;
    button.appendChild(numberText);
    button.appendChild(label);
    button.appendChild(tagText);
    button.addEventListener('click', onEnding);
    return button;
  }

  function render(state, question) {
    const show = compact() && !!state.hudVisible && question.endings.length > 0;
    play.hidden = !show;
    if (!show) return;
    setText(playPrompt, question.prompt);
    const buttons = endingButtons();
    while (buttons.length > question.endings.length) playEndings.removeChild(buttons.pop());
    while (buttons.length < question.endings.length) {
      const button = newEndingButton();
      playEndings.appendChild(button);
      buttons.push(button);
    }
    const answering = text(state.toastText) !== '';
    const answer = answerOf(state);
    buttons.forEach((button, i) => {
      button.dataset.index = String(i);
      setText(button.firstChild, String(i + 1));
      setText(button.children[1], question.endings[i]);
      // A waiting message marks the right ending and, when another, the one chosen.
      let tag = '';
      if (answer && i === answer.rightIndex) tag = answer.rightLabel;
      else if (answer && i === answer.chosenIndex) tag = answer.chosenLabel;
      setText(button.lastChild, tag);
      button.lastChild.hidden = tag === '';
      button.classList.toggle('right', !!answer && i === answer.rightIndex);
      button.classList.toggle('mine', !!answer && i === answer.chosenIndex && i !== answer.rightIndex);
      const name = (i + 1) + TEXTS.ending_number + ' ' + question.endings[i] + (tag ? ', ' + tag : '');
      if (button.getAttribute('aria-label') !== name) button.setAttribute('aria-label', name);
      button.classList.toggle('chosen', answering && !answer && i === chosenEnding);
      button.setAttribute('aria-disabled', answering ? 'true' : 'false');
    });
  }

  // Keys while the page's own endings show: the arrows move among them and Space or
  // Return press the one with the focus, as on the canvas. Returns true when taken.
  function handleKey(event, onPageControl) {
    const buttons = endingButtons();
    const at = buttons.indexOf(document.activeElement);
    const vertical = event.key === 'ArrowUp' || event.key === 'ArrowDown';
    if (vertical || event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
      if (onPageControl && at < 0) return false;  // another control of the page
      event.stopPropagation();
      event.preventDefault();
      if (!buttons.length) return true;
      let next = at < 0 ? 0 : at;
      if (event.key === 'ArrowUp') next = Math.max(0, at - 1);
      if (event.key === 'ArrowDown') next = Math.min(buttons.length - 1, at + 1);
      buttons[next].focus({ preventScroll: true });
      return true;
    }
    if (isActivationKey(event) && !onPageControl) {
      // Nothing of the page has the focus (the last answer was a tap): the key chooses
      // the ending the game's ring is on, the first of every new question, as Space
      // does on the canvas, and the keys go on from there.
      event.stopPropagation();
      event.preventDefault();
      if (buttons.length && !event.repeat) {
        buttons[0].focus({ preventScroll: true });
        buttons[0].click();
      }
      return true;
    }
    return false;
  }

  // A new question: the focus back on its first ending, when it was on the endings
  // (or the game asked for it), as the game's ring goes back to the first option.
  // After taps the focus is not moved onto an ending (its ring would look like a
  // choice); the keyboard's next press brings it there.
  function focus(newQuestion) {
    if (!isShown()) return;
    const buttons = endingButtons();
    if (!buttons.length) return;
    const active = document.activeElement;
    const onEndings = buttons.indexOf(active) >= 0;
    const nothingFocused = !active || active === document.body || active === canvas;
    if (focusWanted || nothingFocused || (newQuestion && onEndings)) {
      focusWanted = false;
      if (!usingKeys()) {
        if (onEndings && newQuestion) active.blur();
      } else if (newQuestion || !onEndings) {
        buttons[0].focus({ preventScroll: true });
      }
    }
  }

  // The game asked for the keys while the canvas is out of sight: the page's
  // endings take them instead.
  function takeKeys() {
    focusWanted = true;
    focus(false);
  }

  function newQuestion() { chosenEnding = -1; }

  return { render, handleKey, focus, takeKeys, newQuestion, isShown, endingButtons };
}
