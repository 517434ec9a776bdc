// SPDX-License-Identifier: Apache-2.0
// The keyboard. The game reads the keyboard on the whole window. While a button
// of this page has the focus, Space and Return belong to that button and never
// reach the game, so one press is handled once. Tab always stays with the page.
// The keys of the browser never come here (router.js).
import { isActivationKey, keepTabIn } from './focus.js';
import { page } from './elements.js';

const PAGE_KEYS = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown', 'Home', 'End'];

// The keys of the practice log's view and of everything below the dialogs, as
// screens of the router (router.js), which asks the screen on top first.
// logView: {isOpen, close}; play: {isShown, handleKey}; modalOpen(): a dialog shows;
// router the key router, which tells when the window loses the keys.
export function keyLayers({ logView, play, modalOpen, router }) {
  const canvas = page.canvas;
  const overlay = page.overlay;
  const dialog = page.dialog;
  const primaryButton = page.dialogPrimary;
  // Space and Return that this page took, until they are released: their key
  // repeats must not reach the game either.
  let heldByPage = {};
  router.onBlur(() => { heldByPage = {}; });

  // The practice log view is the page's own: no key reaches the game.
  const log = {
    name: 'log',
    modal: true,
    isOpen: logView.isOpen,
    screen: logView.screen,
    keydown(event) {
      event.stopPropagation();
      if (event.key === 'Tab') keepTabIn(page.logView, event);
      else if (event.key === 'Escape') {
        event.preventDefault();
        logView.close();
      } else if (isActivationKey(event)) {
        // As on the menu: a held key presses the button once.
        if (event.repeat) event.preventDefault();
        else heldByPage[event.key] = true;
      }
    },
    keypress(event) { event.stopPropagation(); },
    keyup(event) {
      delete heldByPage[event.key];
      event.stopPropagation();
    },
  };

  // The dialogs, the menu, the page's endings and the game.
  const game = {
    name: 'game',
    isOpen: () => true,
    keydown(event) {
      const target = event.target;
      const onPageControl = target !== canvas && target !== document.body &&
                            target !== document.documentElement && overlay.contains(target);
      if (event.key === 'Tab') {
        event.stopPropagation();
        if (modalOpen()) keepTabIn(dialog, event);
        return;
      }
      if (play.isShown() && play.handleKey(event, onPageControl)) return;
      if (isActivationKey(event)) {
        if (event.repeat) {
          // A held key presses a button once: repeats never activate one, and they go
          // on to the game only when the game had the first press.
          if (onPageControl) event.preventDefault();
          if (heldByPage[event.key]) event.stopPropagation();
          return;
        }
        if (onPageControl) {
          // The focused button takes it the ordinary way.
          heldByPage[event.key] = true;
          event.stopPropagation();
        } else if (modalOpen()) {
          // On a dialog, Space and Return mean its main button.
          heldByPage[event.key] = true;
          event.stopPropagation();
          event.preventDefault();
          primaryButton.click();
        }
        return;
      }
      if (onPageControl && PAGE_KEYS.indexOf(event.key) >= 0) {
        // Arrows and page keys scroll the guide text instead of reaching the game.
        event.stopPropagation();
      }
    },
    // The game's handler also cancels the keypress and keyup events of every key,
    // which would stop a button's activation (Return acts on keypress, Space on
    // keyup); the keys this page took stay with it to the end.
    keypress(event) {
      if (heldByPage[event.key]) event.stopPropagation();
    },
    keyup(event) {
      if (!heldByPage[event.key]) return;
      delete heldByPage[event.key];
      event.stopPropagation();
    },
  };

  return { log, game };
}

// Whether the player's last press was on the keyboard (else a pointer or a finger).
export function createKeysOrPointer() {
  let usingKeys = false;
  return {
    usingKeys: () => usingKeys,
    // router: the keys and presses come from it (router.js).
    listen(router) {
      router.onPlayerInput((event) => { usingKeys = event.type === 'keydown'; });
    },
  };
}
