// SPDX-License-Identifier: Apache-2.0
// The game's dialogs (the guide, the level summary, the end of the game), drawn by
// the page on a white veil over the canvas, and the guide's text.
import { TEXTS } from '../texts.js';
import { is_guide_dialog } from './blocks.js';
import { createDialogWords, guide_line, touchLayout } from './dialog_words.js';
import { page } from './elements.js';
import { fillLines } from './dom.js';
import { lines, text } from './values.js';

export function createDialog({ pressGuard }) {
  const root = document.documentElement;
  const veil = page.veil;
  const dialog = page.dialog;
  const dialogKicker = page.dialogKicker;
  const dialogTitle = page.dialogTitle;
  const dialogBody = page.dialogBody;
  const dialogLines = page.dialogLines;
  const guide = page.guide;
  const primaryButton = page.dialogPrimary;
  const secondaryButton = page.dialogSecondary;
  const words = createDialogWords();

  function isOpen() { return !veil.hidden; }

  // The guide text, line by line: "- " lines become the items of a list, the line
  // just before a list is its heading, empty lines are gaps.
  function renderGuide(show) {
    guide.hidden = !show;
    if (!show || guide.childNodes.length) return;
    const isBullet = (line) => typeof line === 'string' && line.indexOf('- ') === 0;
    let list = null;
    const touch = touchLayout();
    TEXTS.guide.forEach((line, i, all) => {
      if (isBullet(line)) {
        if (!list) {
          list = document.createElement('ul');
          list.className = 'guide-list';
          guide.appendChild(list);
        }
        const item = document.createElement('li');
        item.textContent = guide_line(line, touch).slice(2);
        list.appendChild(item);
        return;
      }
      list = null;
      const p = document.createElement('p');
      if (line.trim() === '') {
        p.className = 'guide-gap';
        p.setAttribute('aria-hidden', 'true');
      } else {
        if (isBullet(all[i + 1])) p.className = 'guide-heading';
        p.textContent = line;
      }
      guide.appendChild(p);
    });
  }

  function render(state) {
    const wasOpen = isOpen();
    const previousTitle = dialogTitle.textContent;
    const open = !!state.modalVisible;
    veil.hidden = !open;
    root.classList.toggle('dialog-open', open);
    if (!open) return;
    const kicker = text(state.modalKicker);
    const isGuide = is_guide_dialog(state);
    dialogKicker.textContent = kicker;
    dialogKicker.hidden = kicker === '';
    dialogTitle.textContent = text(state.modalTitle);
    dialogBody.textContent = text(state.modalBody);
    fillLines(dialogLines, lines(state.modalLines), 'li');
    words.render(state);
    dialogLines.hidden = dialogLines.children.length === 0;
    dialog.classList.toggle('dialog-guide', isGuide);
    renderGuide(isGuide);

    // The guide's sentence speaks of a "메인으로 돌아가기" button: its button says so.
    primaryButton.textContent = isGuide ? TEXTS.guide_back : text(state.primaryLabel) || text(state.primaryAction);
    primaryButton.dataset.action = text(state.primaryAction);
    const secondary = text(state.secondaryAction);
    secondaryButton.hidden = secondary === '';
    secondaryButton.textContent = text(state.secondaryLabel) || secondary;
    secondaryButton.dataset.action = secondary;

    if (!wasOpen || previousTitle !== dialogTitle.textContent) {
      pressGuard.dialogShown();
      guide.scrollTop = 0;
      primaryButton.focus({ preventScroll: true });
    }
  }

  return { render, isOpen };
}
