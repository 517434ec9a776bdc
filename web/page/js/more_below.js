// SPDX-License-Identifier: Apache-2.0
// The cue "아래에 보기가 더 있습니다 ↓": on the page's own layout, when large type or
// zoom puts an ending (or "다음") below the first screen, a band at the screen's
// bottom says so until she scrolls. A press on it brings the endings into sight.
// It is told of each new question and looks again after every frame's drawing, a
// scroll and a resize.
import { TEXTS } from '../texts.js';
import { page } from './elements.js';

// How far she must scroll for the cue to go (CSS px): a finger's slight slip does not.
const SCROLLED = 8;

function lowestBottom(elements) {
  let bottom = -Infinity;
  for (const el of elements) {
    if (!el || el.hidden || !el.getClientRects().length) continue;
    bottom = Math.max(bottom, el.getBoundingClientRect().bottom);
  }
  return bottom;
}

// shown() the page's own endings are on the screen; layout puts the cue on the page.
export function createMoreBelow({ shown, layout }) {
  const endings = page.playEndings;
  const next = page.answerNext;
  const cue = document.createElement('div');
  cue.className = 'more-below';
  cue.setAttribute('aria-hidden', 'true');
  cue.hidden = true;
  const words = document.createElement('span');
  words.className = 'more-below-words';
  words.textContent = TEXTS.more_below;
  const arrow = document.createElement('span');
  arrow.className = 'more-below-arrow';
  arrow.textContent = '↓';
  cue.appendChild(words);
  cue.appendChild(arrow);
  layout.mount(cue);
  let scrolledAway = false;
  let topAtQuestion = 0;

  function update() {
    let wanted = false;
    if (shown() && !scrolledAway) {
      const parts = Array.prototype.slice.call(endings.children);
      parts.push(next);
      wanted = lowestBottom(parts) > window.innerHeight + 1;
    }
    if (cue.hidden === wanted) cue.hidden = !wanted;
  }

  function newQuestion() {
    scrolledAway = false;
    topAtQuestion = window.scrollY || 0;
    update();
  }

  function onScroll() {
    if (Math.abs((window.scrollY || 0) - topAtQuestion) > SCROLLED) scrolledAway = true;
    update();
  }

  function onPress(event) {
    event.preventDefault();
    const last = endings.lastElementChild;
    if (last) last.scrollIntoView({ block: 'end', behavior: 'smooth' });
  }

  cue.addEventListener('click', onPress);
  window.addEventListener('scroll', onScroll, { passive: true });
  window.addEventListener('resize', update);

  return { newQuestion, update };
}
