// SPDX-License-Identifier: Apache-2.0
// The page around the browser build of Boramsol.
//
// The game (boramsol.js + boramsol.wasm) draws the question board, the option
// buttons and the focus ring on the canvas. This page draws everything else from
// the state object the game hands over (bridge.js): the start menu, the top bar,
// the answer message, the dialogs and every piece of question text; on a small
// screen also the question and its endings (play.js). It reads the question aloud
// (read_aloud.js), keeps "천천히 배우기" (gentle.js), asks before a game is left
// by touch or Back (stop_guard.js), and offers the practice log the game keeps
// (practice_log.js, log_view.js).
//
// This module only finds the page's parts, hands each what it needs and starts
// them. Every key and press goes through one router first (router.js), which asks
// the screen on top before the ones below: the question before leaving a game,
// the practice log's view, a dialog, then the menu, the endings and the game.
import { answer_of, game_in_play } from './blocks.js';
import { createBoard } from './board.js';
import { createBridge } from './bridge.js';
import { createDialog } from './dialog.js';
import { createFit } from './fit.js';
import { createGentle } from './gentle.js';
import { keepStorageForGood, showKeepNote } from './keep_note.js';
import { createLayout } from './layout.js';
import { createKeysOrPointer, keyLayers } from './keys.js';
import { createLoading } from './loading.js';
import { createMenu, listenToActionButtons } from './menu.js';
import { registerOffline } from './offline.js';
import { createPageLife, listenToPageLife } from './page_life.js';
import { createPlay } from './play.js';
import { createPracticeLog } from './practice_log.js';
import { createPressGuard } from './press_guard.js';
import { createQuestion } from './question.js';
import { createReadAloud } from './read_aloud.js';
import { createRouter } from './router.js';
import { createStopGuard } from './stop_guard.js';
import { text } from './values.js';
import { page } from './elements.js';
import { startUpdateNote } from './update_note.js';

registerOffline();

const canvas = page.canvas;
const bridge = createBridge();
const { queueAction } = bridge;
const pressGuard = createPressGuard();
const keysOrPointer = createKeysOrPointer();
const life = createPageLife();
let current = null;
const currentState = () => current;

// ---- The parts.

const layout = createLayout();
const fit = createFit({ layout, relayout });
const { compact } = fit;
const play = createPlay({ compact, answerOf: answer_of, queueAction, pressGuard,
  usingKeys: keysOrPointer.usingKeys });
const dialog = createDialog({ pressGuard });
const readAloud = createReadAloud({ current: currentState, compact, focusCanvas, answerOf: answer_of });
const gentle = createGentle({ queueAction, endingButtons: play.endingButtons });
const stopGuard = createStopGuard({ current: currentState, stopReading: readAloud.stop, focusCanvas,
  queueAction, life, overMenu: screenOverMenu, closeTop: closeScreenOverMenu });
const log = createPracticeLog({ game: bridge.game, current: currentState, focusCanvas,
  modalOpen: dialog.isOpen });
const board = createBoard({ compact });
const question = createQuestion({ play, readAloud, pressGuard, layout });
const menu = createMenu({ log });
const loading = createLoading({ started: () => current !== null });

// The screens over the menu that Back closes: the practice log's view, the guide
// and the game's end (the dialogs outside a game); they close as their main button does.
function screenOverMenu() {
  return log.view.isOpen() || (!!current && !!current.modalVisible && !game_in_play(current));
}

function closeScreenOverMenu() {
  if (log.view.isOpen()) log.view.close();
  else if (current && current.modalVisible) queueAction(text(current.primaryAction));
}

function focusCanvas() {
  if (compact()) {
    // The canvas is out of sight: the page's endings take the keys instead.
    play.takeKeys();
    return;
  }
  try {
    canvas.focus({ preventScroll: true });
  } catch (e) {
    canvas.focus();
  }
}

// Drawing the state again in the layout chosen (the phone turned).
function relayout(compactChanged) {
  if (compactChanged) layout.placeReadControls();
  layout.placeAnswer();
  // Shown from the first fitting on, so that nothing moves once it is there.
  page.stage.classList.add('fitted');
  if (current) render(current);
  else layout.placeToast();
}

function render(state) {
  page.overlay.classList.toggle('blocking', !!state.blockPointer);
  board.renderBlocks(state);
  board.renderHud(state);
  question.render(state);
  board.renderToast(state);
  gentle.renderAnswer(state);
  dialog.render(state);
  menu.render(state);
  stopGuard.render(state);
}

function setState(json) {
  const state = bridge.parseState(json);
  if (!state) return;
  current = state;
  loading.done();
  render(state);
}

// ---- The listeners. Keys and presses come only through the router, which asks
// the screens in the order they are added, whatever order the parts listen in.

// The screens, top first: the router asks them in this order (router.js).
const router = createRouter();
const keys = keyLayers({ logView: log.view, play, modalOpen: dialog.isOpen, router });
const shown = (name) => () => !page[name].hidden;
router.addLayer({ name: 'stop', modal: true, keepsInput: true, isOpen: stopGuard.isOpen, ...stopGuard.keys });
router.addLayer(keys.log);
router.addLayer({ name: 'dialog', isOpen: dialog.isOpen, screen: () => page.dialogTitle.textContent });
router.addLayer({ name: 'loading', isOpen: shown('loading'), pressable: () => !page.loadingRetry.hidden,
  screen: () => (page.loadingRetry.hidden ? '' : 'failed') });
router.addLayer({ name: 'answer', isOpen: shown('answer') });
router.addLayer({ name: 'menu', isOpen: () => !page.menu.hidden && !page.overlay.classList.contains('starting'),
  screen: () => (page.keepNote.hidden ? '' : 'note') });
router.addLayer(keys.game);
// The answer's message lies over the top bar for a moment: a press on it is its own.
router.setCovers(() => [page.toast]);
// Opening and closing the practice log's view keeps the history entry Back closes it by.
router.onChange(() => stopGuard.refresh());

fit.listen(router);
router.listen();
stopGuard.listen();
listenToPageLife({ life, bridge, gentle, focusCanvas, router });
startUpdateNote({ life, layout });
life.listen();
keysOrPointer.listen(router);
log.listen();
listenToActionButtons({ queueAction, pressGuard });
readAloud.listen();
gentle.listen();
keepStorageForGood();
showKeepNote({ download: log.download });

// ---- Start.

menu.showWhileLoading();
// The game hears the kept choice before its first frame's press can need it.
gentle.tellIfOn();
fit.fit();
layout.placeReadControls();
layout.placeAnswer();
readAloud.findVoices();

window.__pellamGameUi = {
  focusCanvas,
  consumeAction: bridge.consumeAction,
  setState,
};

loading.start();

// The game's object, which its code (boramsol.js) takes up and fills in.
window.Module = {
  canvas: canvas,
  print(line) { console.log(line); },
  printErr(line) { console.warn(line); },
  onAbort: loading.showFailure,
  // The page fetches the .wasm itself, to show how far it has come (loading.js).
  locateFile: loading.locateFile,
  instantiateWasm: loading.instantiateWasm,
};
