// SPDX-License-Identifier: Apache-2.0
// Stopping a game by touch: "그만하기", its question, and the Back button.
//
// During a game the top bar holds a "그만하기" button. It asks once ("그만할까요?")
// and only then sends "stop", which leaves the level as Escape does (the session's
// row, stopped, then the menu). Escape on a keyboard still leaves at once. The
// browser's Back button asks the same question while a game runs: the page keeps
// one history entry of its own on top while the game is in play, and a Back that
// takes it away asks instead of leaving the site. The same entry stays while a
// screen of its own lies over the menu (the guide, the practice log's view, the
// game's end), and Back closes that screen. When the page is back on the menu the
// entry is taken away again, so that Back there leaves as it always did.
import { MENU_ACTION, STOP_ACTION } from '../game_constants.js';
import { game_in_play } from './blocks.js';
import { isActivationKey, keepTabIn } from './focus.js';
import { page } from './elements.js';

// current() the state shown; stopReading, focusCanvas and queueAction as main.js has
// them; overMenu() a screen that Back closes is open outside a game, closeTop()
// closes it; life the page's life (page_life.js); setTimer(fn, ms) the clock's timer.
export function createStopGuard({ current, stopReading, focusCanvas, queueAction, life,
                                  overMenu = () => false, closeTop = () => {},
                                  setTimer = (fn, ms) => window.setTimeout(fn, ms) }) {
  const root = document.documentElement;
  const stopButton = page.stopButton;
  const stopVeil = page.stopVeil;
  const stopDialog = page.stopDialog;
  const stopYes = page.stopYes;
  const stopNo = page.stopNo;
  let stopFocusBack = null;

  function stopAskOpen() { return !stopVeil.hidden; }

  function openStopAsk() {
    if (stopAskOpen() || !game_in_play(current())) return;
    stopReading();
    stopFocusBack = document.activeElement;
    stopVeil.hidden = false;
    root.classList.add('stop-ask-open');
    // The safe answer has the focus: a second tap or Return keeps the game going.
    stopNo.focus({ preventScroll: true });
  }

  function closeStopAsk(refocus) {
    if (!stopAskOpen()) return;
    stopVeil.hidden = true;
    root.classList.remove('stop-ask-open');
    const back = stopFocusBack;
    stopFocusBack = null;
    if (!refocus) return;
    if (back && back !== document.body && document.contains(back) && back.offsetParent !== null && back !== stopButton) {
      back.focus({ preventScroll: true });
    } else {
      focusCanvas();
    }
  }

  function confirmStop() {
    const state = current();
    closeStopAsk(false);
    if (!game_in_play(state)) return;
    // On the level summary its own "메인으로" word does it.
    queueAction(state.hudVisible ? STOP_ACTION : MENU_ACTION);
  }

  // ---- The page's history entry over the game and the screens over the menu:
  // pushed when one opens, and taken away (by going back over it) when the page is
  // back on the menu.
  const GUARD = 'boramsol-game';
  let guardPushed = false;
  let guardLeaving = false;
  // Back closed a screen: no entry again until it has gone (the game closes its
  // dialogs at its next frame), or a moment has passed if the game kept it.
  let closedByBack = false;
  const BACK_CLOSING_MS = 1000;

  function entryWanted() {
    return game_in_play(current()) || overMenu();
  }

  function onGuardEntry() {
    try {
      return !!history.state && history.state.boramsol === GUARD;
    } catch (e) {
      return false;
    }
  }

  function pushGuard() {
    try {
      history.pushState({ boramsol: GUARD }, '');
      guardPushed = true;
    } catch (e) {
      // No history to keep (a sandboxed frame): Back simply leaves.
    }
  }

  function guardHistory(inPlay) {
    if (guardLeaving) return;
    if (closedByBack) {
      if (!inPlay) closedByBack = false;
      return;
    }
    if (inPlay && !guardPushed) {
      pushGuard();
    } else if (!inPlay && guardPushed && onGuardEntry()) {
      guardPushed = false;
      guardLeaving = true;
      try {
        history.back();
      } catch (e) {
        guardLeaving = false;
      }
    } else if (!inPlay) {
      guardPushed = false;
    }
  }

  function render(state) {
    const playing = !!state.hudVisible;
    if (stopButton.hidden === playing) stopButton.hidden = !playing;
    if (!game_in_play(state)) closeStopAsk(false);
    guardHistory(entryWanted());
  }

  // A screen of the page's own opened or closed (the practice log's view).
  function refresh() {
    if (current()) guardHistory(entryWanted());
  }

  // With the question open no key reaches the game or the page behind it (the
  // router asks this screen first and lets nothing through): Tab stays on its two
  // buttons, Escape keeps playing, Space and Return press the button with the
  // focus. The game cancels the keypress and keyup of every key, which would stop
  // a button's activation (Return acts on keypress, Space on keyup).
  const keys = {
    keydown(event) {
      event.stopImmediatePropagation();
      if (event.key === 'Tab') {
        keepTabIn(stopDialog, event);
      } else if (event.key === 'Escape') {
        event.preventDefault();
        closeStopAsk(true);
      } else if (isActivationKey(event)) {
        if (event.repeat || !stopDialog.contains(document.activeElement)) event.preventDefault();
      } else {
        event.preventDefault();
      }
    },
    keypress(event) { event.stopImmediatePropagation(); },
    keyup(event) { event.stopImmediatePropagation(); },
  };

  function listen() {
    // A page reloaded during a game starts on that game's entry: it is an ordinary
    // one now, so that the next game's own goes on top of it and Back asks.
    if (onGuardEntry()) {
      try {
        history.replaceState(null, '');
      } catch (e) {
        // Kept as it is: Back then takes one press more.
      }
    }
    stopButton.addEventListener('click', openStopAsk);
    stopYes.addEventListener('click', confirmStop);
    stopNo.addEventListener('click', () => { closeStopAsk(true); });

    window.addEventListener('popstate', () => {
      if (guardLeaving) {
        guardLeaving = false;
        // The game may have started again while the entry was going away.
        if (entryWanted()) pushGuard();
        return;
      }
      if (onGuardEntry()) {
        // Forward onto an old entry of a game that is over: back to where the page was.
        if (!entryWanted()) {
          guardLeaving = true;
          history.back();
        } else {
          guardPushed = true;
        }
        return;
      }
      if (!guardPushed) return;
      // Back during a game: the entry is gone; put it back and ask. A second Back
      // while the question shows means "keep playing", as Escape does.
      guardPushed = false;
      if (!game_in_play(current())) {
        // Back on the guide, the practice log's view or the game's end closes it:
        // the entry it took away was that screen's.
        if (!overMenu()) return;
        closedByBack = true;
        closeTop();
        setTimer(() => {
          closedByBack = false;
          refresh();
        }, BACK_CLOSING_MS);
        return;
      }
      pushGuard();
      if (stopAskOpen()) closeStopAsk(true);
      else openStopAsk();
    });

    // A page restored from the back-forward cache starts again from the menu: its
    // old entry over the game is left behind.
    life.onRestored(() => { guardLeaving = false; });
  }

  return { render, refresh, listen, isOpen: stopAskOpen, keys };
}
