// SPDX-License-Identifier: Apache-2.0
// The page's elements (index.html), each found here by its id and nowhere else.
// `page.toastRegion` is the element of id "toast-region": looked up when asked
// for, so that a module can be loaded before the page's body is there (as the
// tests of its rules load it) and a page built afresh is found anew.
const IDS = [
  'answer', 'answer-message', 'answer-next', 'answer-proverb', 'autoread-button', 'blocks',
  'canvas', 'dialog', 'dialog-body', 'dialog-kicker', 'dialog-lines', 'dialog-primary',
  'dialog-secondary', 'dialog-title', 'gentle-button', 'gentle-name', 'gentle-state', 'guide',
  'guide-button', 'hud', 'hud-center', 'hud-left', 'hud-right', 'keep-note', 'keep-note-close',
  'keep-note-download', 'keep-note-how', 'keep-note-text', 'keep-note-title', 'loading',
  'loading-hint', 'loading-retry', 'loading-text', 'log-back', 'log-chart', 'log-download',
  'log-note', 'log-open', 'log-reading', 'log-share', 'log-share-note', 'log-status', 'log-view',
  'menu', 'menu-basis', 'menu-hint', 'menu-subtitle', 'menu-title', 'overlay', 'play',
  'play-endings', 'play-prompt', 'play-question', 'read-button', 'read-controls', 'stage',
  'start-button', 'stop-button', 'stop-dialog', 'stop-no', 'stop-veil', 'stop-yes', 'toast',
  'toast-region', 'veil',
];

function camelCase(id) {
  return id.replace(/-([a-z0-9])/g, (_, c) => c.toUpperCase());
}

export const page = {};
for (const id of IDS) {
  Object.defineProperty(page, camelCase(id), { enumerable: true, get: () => document.getElementById(id) });
}
