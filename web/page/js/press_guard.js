// SPDX-License-Identifier: Apache-2.0
// A press on an ending or a dialog button this soon after the page first showed
// that question or dialog was meant for the screen before (the second tap of a
// double tap): it does nothing. The game's own guard holds back the same presses
// on the canvas and the words they would send.
import { FRAMES_PER_SECOND, PRESS_GUARD_FRAMES } from '../game_constants.js';

const PRESS_GUARD_MS = PRESS_GUARD_FRAMES * 1000 / FRAMES_PER_SECOND;

export function createPressGuard(now = () => performance.now()) {
  let questionShownAt = -Infinity;
  let dialogShownAt = -Infinity;
  const tooSoonAfter = (shownAt) => now() - shownAt < PRESS_GUARD_MS;
  return {
    questionShown() { questionShownAt = now(); },
    dialogShown() { dialogShownAt = now(); },
    questionTooSoon() { return tooSoonAfter(questionShownAt); },
    dialogTooSoon() { return tooSoonAfter(dialogShownAt); },
  };
}
