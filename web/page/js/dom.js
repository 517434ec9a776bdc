// The page's elements (index.html), found once, and the small helpers that write
// texts into them.

export function pageElements(doc = document) {
  const $ = (id) => doc.getElementById(id);
  return {
    $,
    root: doc.documentElement,
    canvas: $('canvas'),
    stage: $('stage'),
    overlay: $('overlay'),
    blocks: $('blocks'),
    hud: $('hud'),
    hudLeft: $('hud-left'),
    hudCenter: $('hud-center'),
    hudRight: $('hud-right'),
    toast: $('toast'),
    toastRegion: $('toast-region'),
    menu: $('menu'),
    startButton: $('start-button'),
    guideButton: $('guide-button'),
    gentleButton: $('gentle-button'),
    veil: $('veil'),
    dialog: $('dialog'),
    dialogKicker: $('dialog-kicker'),
    dialogTitle: $('dialog-title'),
    dialogBody: $('dialog-body'),
    dialogLines: $('dialog-lines'),
    guide: $('guide'),
    primaryButton: $('dialog-primary'),
    secondaryButton: $('dialog-secondary'),
    loading: $('loading'),
    loadingText: $('loading-text'),
    loadingHint: $('loading-hint'),
    retryButton: $('loading-retry'),
    logDownload: $('log-download'),
    logStatus: $('log-status'),
    logOpen: $('log-open'),
    logNote: $('log-note'),
    logView: $('log-view'),
    logBack: $('log-back'),
    play: $('play'),
    playQuestion: $('play-question'),
    playPrompt: $('play-prompt'),
    playEndings: $('play-endings'),
    readControls: $('read-controls'),
    readButton: $('read-button'),
    autoreadButton: $('autoread-button'),
    answerPanel: $('answer'),
    answerMessage: $('answer-message'),
    answerProverb: $('answer-proverb'),
    answerNext: $('answer-next'),
    stopButton: $('stop-button'),
    stopVeil: $('stop-veil'),
    stopDialog: $('stop-dialog'),
    stopYes: $('stop-yes'),
    stopNo: $('stop-no'),
  };
}

// Changing a text the page already shows costs a new layout of the page, so
// each setter leaves alone what is already as asked.
export function setText(el, value) {
  if (el.textContent !== value) el.textContent = value;
}

export function fillLines(container, items, tag) {
  const shown = container.children;
  if (shown.length === items.length && items.every((item, i) =>
    shown[i].tagName === tag.toUpperCase() && shown[i].textContent === item)) return;
  while (container.firstChild) container.removeChild(container.firstChild);
  for (const item of items) {
    const el = document.createElement(tag);
    el.textContent = item;
    container.appendChild(el);
  }
}

