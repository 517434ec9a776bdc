// SPDX-License-Identifier: Apache-2.0
// Reading aloud: where the browser has speech synthesis with a Korean voice, a
// "읽어 주기" button reads the question and its numbered endings; a second press
// stops it, and a new question stops the old reading. "자동으로 읽기" reads every
// new question by itself; the choice is kept in localStorage.
import { TEXTS } from '../texts.js';
import { answer_words, question_of } from './blocks.js';
import { text } from './values.js';
import { page } from './elements.js';

const AUTOREAD_KEY = 'boramsol.autoread';

function speechApi() {
  try {
    const synth = window.speechSynthesis;
    if (!synth || typeof window.SpeechSynthesisUtterance !== 'function') return null;
    return synth;
  } catch (e) {
    return null;
  }
}

function findKoreanVoice() {
  const synth = speechApi();
  if (!synth) return null;
  let voices = [];
  try {
    voices = synth.getVoices() || [];
  } catch (e) {
    return null;
  }
  const korean = Array.prototype.filter.call(voices, (v) => v && /^ko([-_]|$)/i.test(String(v.lang || '')));
  const exact = korean.filter((v) => /^ko[-_]KR$/i.test(String(v.lang)));
  const local = exact.filter((v) => v.localService);
  return local[0] || exact[0] || korean[0] || null;
}

function autoreadStored() {
  try {
    return window.localStorage.getItem(AUTOREAD_KEY) === 'on';
  } catch (e) {
    return false;
  }
}

// What is read: the first half of the proverb, then the endings with their numbers.
function readingTexts(question) {
  const parts = [question.prompt.replace(/\s*…\s*$/, '')];
  question.endings.forEach((ending, i) => { parts.push((i + 1) + TEXTS.ending_number + ', ' + ending); });
  return parts.filter((t) => t !== '');
}

// current() the state shown; compact() the page's own layout is on; answerOf(state)
// the waiting answer.
export function createReadAloud({ current, compact, focusCanvas, answerOf }) {
  const readControls = page.readControls;
  const readButton = page.readButton;
  const autoreadButton = page.autoreadButton;
  const speech = { voice: null, utterances: [] };
  let autoreadSession = autoreadStored();

  function setAutoread(on) {
    try {
      if (on) window.localStorage.setItem(AUTOREAD_KEY, 'on');
      else window.localStorage.removeItem(AUTOREAD_KEY);
    } catch (e) {
      // Not kept (storage blocked); it still holds for this visit.
    }
    autoreadSession = on;
    autoreadButton.setAttribute('aria-pressed', on ? 'true' : 'false');
  }

  function reading() { return speech.utterances.length > 0; }

  function showReading(on) {
    readButton.setAttribute('aria-pressed', on ? 'true' : 'false');
  }

  function stop() {
    const synth = speechApi();
    const was = reading();
    speech.utterances = [];
    showReading(false);
    if (synth && was) {
      try {
        synth.cancel();
      } catch (e) {
        // Nothing more to stop.
      }
    }
  }

  function start(question, texts) {
    const synth = speechApi();
    if (!synth || !speech.voice) return;
    stop();
    texts = texts || readingTexts(question);
    if (!texts.length) return;
    const batch = [];
    texts.forEach((t, i) => {
      const u = new window.SpeechSynthesisUtterance(t);
      u.lang = 'ko-KR';
      u.voice = speech.voice;
      u.rate = 0.9;
      if (i === texts.length - 1) {
        const done = () => {
          if (speech.utterances === batch) {
            speech.utterances = [];
            showReading(false);
          }
        };
        u.onend = done;
        u.onerror = done;
      }
      batch.push(u);
    });
    speech.utterances = batch;
    showReading(true);
    try {
      batch.forEach((u) => { synth.speak(u); });
    } catch (e) {
      speech.utterances = [];
      showReading(false);
    }
  }

  // A waiting message is read as its message, then, after a wrong answer, the
  // right ending by its number and the number she chose, then the whole proverb.
  function answerTexts(state) {
    const answer = answerOf(state);
    if (!answer) return null;
    const words = answer_words(state);
    return [text(state.toastText), words.right, words.chosen, answer.proverb].filter((t) => t !== '');
  }

  function onReadButton(event) {
    const state = current();
    if (reading()) stop();
    else if (state) start(question_of(state), answerTexts(state));
    // Pressed with the mouse on the canvas layout: the keys go back to the game.
    if (!compact() && event.detail > 0) focusCanvas();
  }

  function onAutoreadButton(event) {
    const state = current();
    setAutoread(!autoreadSession);
    // Turned on: the question already on the screen is read at once, as every
    // new one will be.
    if (autoreadSession && state && !reading()) start(question_of(state));
    if (!compact() && event.detail > 0) focusCanvas();
  }

  function render(state, question) {
    const show = !!speech.voice && !!state.hudVisible && question.endings.length > 0;
    readControls.hidden = !show;
    if (!show && reading()) stop();
  }

  function speechReady() {
    speech.voice = findKoreanVoice();
    const state = current();
    if (state) render(state, question_of(state));
  }

  // Read by itself: a new question, or a new waiting message.
  function readNew(question, state) {
    if (!autoreadSession || readControls.hidden) return;
    start(question, state ? answerTexts(state) : undefined);
  }

  function listen() {
    readButton.addEventListener('click', onReadButton);
    autoreadButton.addEventListener('click', onAutoreadButton);
    autoreadButton.setAttribute('aria-pressed', autoreadSession ? 'true' : 'false');
  }

  // The voices: some browsers list them only later.
  function findVoices() {
    const synth = speechApi();
    if (!synth) return;
    speechReady();
    try {
      if (typeof synth.addEventListener === 'function') synth.addEventListener('voiceschanged', speechReady);
      else synth.onvoiceschanged = speechReady;
    } catch (e) {
      // Voices that come later are not seen; the button stays hidden.
    }
  }

  return { render, stop, readNew, listen, findVoices };
}
