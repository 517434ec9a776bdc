// SPDX-License-Identifier: Apache-2.0
// Where the page's parts lie: the one place that sizes the stage, puts a part
// into it and moves parts from one place to another when the layout changes.
// Which layout shows (the picture or the page's own, wide or upright) is chosen
// by fit.js, which marks it on the root ('compact', 'compact-wide'); the other
// modules fill their parts with content and leave where they lie to this one.
//   On the picture: the read controls in the board's right margin and the
//   answer's panel over the top bar, both before the answer's message; the
//   message over the top bar.
//   On the page's own layout: the read controls under the question; the answer's
//   panel under the question (wide) or between the question and the endings
//   (upright); the message over the top bar, wherever that lies.
import { GAME_HEIGHT, GAME_WIDTH } from '../game_constants.js';
import { page } from './elements.js';

export function createLayout() {
  const root = document.documentElement;
  const compact = () => root.classList.contains('compact');

  // A part of the page's own making, at the end of the stage.
  function mount(el) {
    page.stage.appendChild(el);
  }

  // The stage and the layer over the canvas: the picture scaled by `scale`, or the
  // page's own layout at least the screen's height (`view`), and longer where large
  // type needs it: the page then scrolls rather than losing an ending off its bottom.
  function sizeStage(isCompact, view, scale) {
    const stage = page.stage.style;
    const overlay = page.overlay.style;
    if (isCompact) {
      stage.width = view.width + 'px';
      stage.height = '';
      stage.minHeight = view.height + 'px';
      overlay.transform = 'none';
      overlay.width = view.width + 'px';
      overlay.height = '';
      overlay.minHeight = view.height + 'px';
    } else {
      stage.width = GAME_WIDTH * scale + 'px';
      stage.height = GAME_HEIGHT * scale + 'px';
      stage.minHeight = '';
      overlay.transform = 'scale(' + scale + ')';
      overlay.width = '';
      overlay.height = '';
      overlay.minHeight = '';
    }
  }

  function placeReadControls() {
    const controls = page.readControls;
    if (compact()) {
      if (controls.parentNode !== page.playQuestion) page.playQuestion.appendChild(controls);
    } else if (controls.parentNode !== page.overlay) {
      page.overlay.insertBefore(controls, page.toastRegion);
    }
  }

  function placeAnswer() {
    const panel = page.answer;
    const play = page.play;
    if (compact() && root.classList.contains('compact-wide')) {
      if (panel.parentNode !== page.playQuestion) page.playQuestion.appendChild(panel);
    } else if (compact()) {
      if (panel.parentNode !== play || panel.nextSibling !== page.playEndings) {
        play.insertBefore(panel, page.playEndings);
      }
    } else if (panel.parentNode !== page.overlay) {
      page.overlay.insertBefore(panel, page.toastRegion);
    }
  }

  // On the page's own layout the answer's message lies over the top bar, wherever
  // the page put the bar, so that the question, the endings and the one chosen all
  // stay in sight.
  function placeToast() {
    const s = page.toastRegion.style;
    if (!compact() || page.play.hidden) {
      s.left = s.top = s.width = s.height = s.right = s.bottom = '';
      return;
    }
    const box = page.hud.getBoundingClientRect();
    const base = page.overlay.getBoundingClientRect();
    s.left = (box.left - base.left) + 'px';
    s.top = (box.top - base.top) + 'px';
    s.width = box.width + 'px';
    s.height = box.height + 'px';
    s.right = 'auto';
    s.bottom = 'auto';
  }

  // A note of the menu's own (a new build to open), under the practice log's status.
  function placeMenuNote(el) {
    page.logStatus.after(el);
  }

  return { mount, sizeStage, placeReadControls, placeAnswer, placeToast, placeMenuNote };
}
