// SPDX-License-Identifier: Apache-2.0
// The bridge to the game (platform/web_page.cpp): the words the page sends, first
// in first out (the game takes one per frame), and the game's own object with
// its exported functions.
//
//   window.__pellamGameUi.consumeAction()  -> one action word ("start", "next",
//                                             "menu", "guide", "answer N", "stop",
//                                             "gentle on", "continue", ...), or ''
//                                             when none is waiting
//   window.__pellamGameUi.focusCanvas()    -> the canvas takes the keyboard focus
//   window.__pellamGameUi.setState(json)   -> show this state until the next call
//   window.__pellamCanvasMetrics           -> written by fit.js

export function createBridge() {
  const pendingActions = [];

  function queueAction(word) {
    if (!word) return;
    // A second press of the same button before the game took the first adds nothing.
    if (pendingActions[pendingActions.length - 1] === word) return;
    pendingActions.push(word);
  }

  function consumeAction() {
    return pendingActions.length ? pendingActions.shift() : '';
  }

  function clearActions() { pendingActions.length = 0; }

  // The game's object (window.Module), with FS and the exported functions once it runs.
  function game() { return window.Module || {}; }

  // Calls one of the game's exported functions, when the game has it. A failure
  // is ignored: there is nothing more the page could do about it.
  function callGame(name) {
    try {
      const f = game()[name];
      if (typeof f === 'function') f();
    } catch (e) {
      // The game goes on as it was (or the page is going away).
    }
  }

  // The state object the game handed over, parsed; null when it is not one.
  function parseState(json) {
    let state;
    try {
      state = typeof json === 'string' ? JSON.parse(json) : json;
    } catch (e) {
      return null;
    }
    return state && typeof state === 'object' ? state : null;
  }

  return { queueAction, consumeAction, clearActions, game, callGame, parseState };
}
