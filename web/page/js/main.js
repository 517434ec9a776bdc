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
// them. The order of the listeners below is the order in which they hear an
// event: the question before leaving a game takes the keys first.
import { answer_of } from './blocks.js';
import { createBoard } from './board.js';
import { createBridge } from './bridge.js';
import { createDialog } from './dialog.js';
import { pageElements } from './dom.js';
import { createFit } from './fit.js';
import { createGentle } from './gentle.js';
import { keepStorageForGood, showKeepNote } from './keep_note.js';
import { createKeysOrPointer, listenToKeys } from './keys.js';
import { createLoading } from './loading.js';
import { createMenu, listenToActionButtons } from './menu.js';
import { registerOffline } from './offline.js';
import { listenToPageLife } from './page_life.js';
import { createPlay } from './play.js';
import { createPracticeLog } from './practice_log.js';
import { createPressGuard } from './press_guard.js';
import { createQuestion } from './question.js';
import { createReadAloud } from './read_aloud.js';
import { createStopGuard } from './stop_guard.js';

registerOffline();

const el = pageElements(document);
const bridge = createBridge();
const { queueAction } = bridge;
const pressGuard = createPressGuard();
const keysOrPointer = createKeysOrPointer();
let current = null;
const currentState = () => current;

// ---- The parts.

const fit = createFit({ el, relayout });
const { compact } = fit;
const play = createPlay({ el, compact, answerOf: answer_of, queueAction, pressGuard,
  usingKeys: keysOrPointer.usingKeys });
const dialog = createDialog({ el, pressGuard });
const readAloud = createReadAloud({ el, current: currentState, compact, focusCanvas, answerOf: answer_of });
const gentle = createGentle({ el, compact, queueAction, endingButtons: play.endingButtons });
const stopGuard = createStopGuard({ el, current: currentState, stopReading: readAloud.stop, focusCanvas,
  queueAction });
const log = createPracticeLog({ el, game: bridge.game, current: currentState, focusCanvas,
  modalOpen: dialog.isOpen });
const board = createBoard({ el, compact });
const question = createQuestion({ play, readAloud, pressGuard });
const menu = createMenu({ el, log });
const loading = createLoading({ el, started: () => current !== null });

function focusCanvas() {
  if (compact()) {
    // The canvas is out of sight: the page's endings take the keys instead.
    play.takeKeys();
    return;
  }
  try {
    el.canvas.focus({ preventScroll: true });
  } catch (e) {
    el.canvas.focus();
  }
}

// Drawing the state again in the layout chosen (the phone turned).
function relayout(compactChanged) {
  if (compactChanged) readAloud.place();
  gentle.placeAnswer();
  // Shown from the first fitting on, so that nothing moves once it is there.
  el.stage.classList.add('fitted');
  if (current) render(current);
  else play.placeToast();
}

function render(state) {
  el.overlay.classList.toggle('blocking', !!state.blockPointer);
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

// ---- The listeners, in the order they hear an event.

fit.listen();
stopGuard.listen();
listenToPageLife({ bridge, gentle });
listenToKeys({ el, logView: log.view, play, modalOpen: dialog.isOpen });
keysOrPointer.listen();
log.listen();
listenToActionButtons({ el, queueAction, pressGuard });
readAloud.listen();
gentle.listen();
keepStorageForGood();
showKeepNote({ el, download: log.download });

// ---- Start.

menu.showWhileLoading();
// The game hears the kept choice before its first frame's press can need it.
gentle.tellIfOn();
fit.fit();
readAloud.place();
gentle.placeAnswer();
readAloud.findVoices();

window.__pellamGameUi = {
  focusCanvas,
  consumeAction: bridge.consumeAction,
  setState,
};

loading.start();

// The game's object, which its code (boramsol.js) takes up and fills in.
window.Module = {
  canvas: el.canvas,
  print(line) { console.log(line); },
  printErr(line) { console.warn(line); },
  onAbort: loading.showFailure,
};
