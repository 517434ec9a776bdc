// SPDX-License-Identifier: Apache-2.0
// Drawing the state over the picture: the game's texts on its board and option
// buttons (its content blocks, placed on its 1440 × 900 grid), the top bar, and
// the answer's message.
import { CENTER_LINE_MAX_WIDTH } from '../game_constants.js';
import { answer_of, block_kind, content_blocks, message_tone } from './blocks.js';
import { page } from './elements.js';
import { fillLines, setText } from './dom.js';
import { lines, number, text } from './values.js';

// A mark on an ending ("천천히 배우기") says which it marks, so that the page can
// give it colours that read and its sign (○ the right answer, ✕ hers).
function markOf(block, answer) {
  if (block_kind(block) !== 'mark' || !answer) return '';
  return text(block.text) === answer.rightLabel ? 'right' : 'mine';
}

function renderBlock(el, block, answer) {
  const mark = markOf(block, answer);
  const key = JSON.stringify(block) + mark;
  if (el.boramsolShown === key) return;
  el.boramsolShown = key;
  if (mark) el.dataset.mark = mark;
  else delete el.dataset.mark;
  const s = el.style;
  s.left = number(block.x, 0) + 'px';
  s.top = number(block.y, 0) + 'px';
  s.width = Math.max(0, number(block.w, 0)) + 'px';
  s.height = Math.max(0, number(block.h, 0)) + 'px';
  s.padding = number(block.paddingY, 0) + 'px ' + number(block.paddingX, 0) + 'px';
  s.fontSize = number(block.fontSize, 34) + 'px';
  s.fontWeight = String(number(block.fontWeight, 700));
  s.lineHeight = String(number(block.lineHeight, 1.25));
  s.color = text(block.color);
  s.backgroundColor = text(block.bgColor);
  s.borderColor = text(block.borderColor);
  el.classList.toggle('has-border', !!block.borderColor);
  el.textContent = text(block.text);
}

// compact() the page's own layout is on.
export function createBoard({ compact }) {
  const blocksLayer = page.blocks;
  const hud = page.hud;
  const hudLeft = page.hudLeft;
  const hudCenter = page.hudCenter;
  const hudRight = page.hudRight;
  const toast = page.toast;
  let hudCenterFit = '';  // the centre line and layout it was last measured for
  let toastShown = '';

  function renderBlocks(state) {
    const blocks = content_blocks(state);
    const answer = answer_of(state);
    while (blocksLayer.children.length > blocks.length) blocksLayer.removeChild(blocksLayer.lastChild);
    while (blocksLayer.children.length < blocks.length) {
      const div = document.createElement('div');
      div.className = 'block';
      blocksLayer.appendChild(div);
    }
    blocks.forEach((block, i) => {
      renderBlock(blocksLayer.children[i], block && typeof block === 'object' ? block : {}, answer);
    });
  }

  function renderHud(state) {
    hud.hidden = !state.hudVisible;
    if (hud.hidden) return;
    fillLines(hudLeft, lines(state.leftLines), 'p');
    fillLines(hudRight, lines(state.rightLines), 'p');
    setText(hudCenter, text(state.centerLine));
    // Measuring the line's width lays the page out: only for a new line or layout.
    const fit = hudCenter.textContent + '|' + compact();
    if (fit === hudCenterFit) return;
    hudCenterFit = fit;
    hudCenter.classList.remove('compact');
    if (!compact() && hudCenter.scrollWidth > CENTER_LINE_MAX_WIDTH) hudCenter.classList.add('compact');
  }

  function renderToast(state) {
    // A waiting message shows in its own panel instead.
    const message = answer_of(state) ? '' : text(state.toastText);
    if (message === toastShown) return;
    toastShown = message;
    toast.hidden = message === '';
    toast.textContent = message;
    toast.dataset.tone = message ? message_tone(message) : '';
  }

  return { renderBlocks, renderHud, renderToast };
}
