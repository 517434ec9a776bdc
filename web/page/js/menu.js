// SPDX-License-Identifier: Apache-2.0
// The start menu: its texts (shown at once, while the game loads), and showing or
// hiding it by the game's state.
import { TEXTS } from '../texts.js';
import { page } from './elements.js';

// log: the practice log's buttons (practice_log.js).
export function createMenu({ log }) {
  const menu = page.menu;
  const overlay = page.overlay;
  const startButton = page.startButton;

  // The menu's texts are fixed, so it shows at once while the game loads; its
  // buttons stay hidden until the game's first state, as they could do nothing yet.
  function showWhileLoading() {
    page.menuTitle.textContent = TEXTS.title;
    page.menuSubtitle.textContent = TEXTS.subtitle;
    page.menuHint.textContent = TEXTS.press_i;
    page.menuBasis.textContent = TEXTS.paper_basis;
    overlay.classList.add('starting');
    menu.hidden = false;
  }

  function render(state) {
    if (!state.menuVisible && log.view.isOpen()) log.view.close();
    const wasHidden = menu.hidden || overlay.classList.contains('starting');
    overlay.classList.remove('starting');
    menu.hidden = !state.menuVisible || log.view.isOpen();
    if (menu.hidden && !wasHidden) log.statusTold();
    log.showStatus();
    if (!menu.hidden && wasHidden) {
      log.clearNote();
      if (!state.modalVisible) startButton.focus({ preventScroll: true });
    }
  }

  return { showWhileLoading, render };
}

// The buttons that send their word (data-action) to the game: the menu's, the
// dialogs' and "다음". A dialog's button pressed too soon after the dialog showed
// does nothing (press_guard.js).
export function listenToActionButtons({ queueAction, pressGuard }) {
  const dialog = page.dialog;
  function onButton(event) {
    const word = event.currentTarget.dataset.action;
    if (!word) return;
    if (dialog.contains(event.currentTarget) && pressGuard.dialogTooSoon()) return;
    queueAction(word);
  }
  for (const button of [page.startButton, page.guideButton, page.dialogPrimary, page.answerNext, page.dialogSecondary]) {
    button.addEventListener('click', onButton);
  }
}
