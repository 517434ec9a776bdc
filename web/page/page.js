// The page around the browser build of Boramsol.
//
// The game (boramsol.js + boramsol.wasm) draws the question board, the option
// buttons and the focus ring on the canvas. This page draws everything else from
// the state object the game hands over: the start menu, the top bar, the answer
// message, the dialogs and every piece of question text. What the game expects of
// the page (kept in step with platform/web_page.cpp):
//
//   window.__pellamGameUi.consumeAction()  -> one action word ("start", "next",
//                                             "menu", "guide", "answer N", "stop"),
//                                             or '' when none is waiting; the game
//                                             asks once per frame
//   window.__pellamGameUi.focusCanvas()    -> the canvas takes the keyboard focus
//   window.__pellamGameUi.setState(json)   -> show this state until the next call
//   window.__pellamCanvasMetrics           -> {left, top, width, height, clientX,
//                                             clientY, viewportWidth, viewportHeight}
//                                             in client coordinates, used to map
//                                             touches onto the 1440 × 900 screen
//
// The start menu also offers the practice log the game keeps (in the browser's
// storage when it allows, else for as long as the tab is open): its CSV file as a
// download, read from the game's file system (Module.FS) with the game's file name
// and bytes, and a view of its chart and games, which the game draws as the
// caregivers' report does (log_view.js, which also sends the report page).
//
// Small screens: where the 1440 × 900 picture would be shown at under half its size
// (a phone, upright or sideways), the page draws the question and its endings
// itself, in type an older player can read, from the texts the game hands over, and
// a press on an ending sends "answer N" (N from 1), which the game takes exactly as
// a tap on that ending of its canvas. The canvas is then kept out of sight.
//
// Reading aloud: where the browser has speech synthesis with a Korean voice, a
// "읽어 주기" button reads the question and its numbered endings; a second press
// stops it, and a new question stops the old reading. "자동으로 읽기" reads every
// new question by itself; the choice is kept in localStorage.
//
// "천천히 배우기" (the menu's toggle, kept in localStorage, off until chosen): the
// game is told with the words "gentle on" and "gentle off"; its answer's message then
// waits for "다음" (the word "continue"), and the state object carries an `answer`
// record: the whole proverb, the right ending and the one chosen, and the labels.
//
// Keys: the game reads the keyboard on the whole window. While a button of this
// page has the focus, Space and Return belong to that button and never reach the
// game, so one press is handled once. Tab always stays with the page.

/* exported Module */
/* global BoramsolLogView */
var Module = (function () {
  'use strict';

  var GAME_WIDTH = 1440;
  var GAME_HEIGHT = 900;

  // Copies of the game's own texts (content/language.h). The browser tests check
  // that every entry still equals the game's text; keep this a plain JSON object.
  var CATALOGUE = {
    "title": "보람솔",
    "subtitle": "속담의 앞부분을 보고 뒷말을 이어 보세요.",
    "press_i": "I: 게임 안내",
    "paper_basis": "의미기억·회상 훈련 · 관련 연구를 참고했습니다",
    "correct": "맞았습니다.",
    "gentle_learning": "천천히 배우기",
    "gentle_on": "켜짐",
    "gentle_off": "꺼짐",
    "guide": [
      "보람솔 안내",
      "",
      "연구 힌트",
      "- 속담처럼 오래 익힌 지식은 나이가 들어도 비교적 잘 남아 있는 영역입니다.",
      "- 회상요법 연구는 익숙한 옛 소재가 기억을 자극하고 기분에도 도움이 된다고 봅니다.",
      "- 잘 아는 말을 떠올리는 성공 경험은 부담 없이 이어 가기에 좋습니다.",
      "",
      "조작 방법",
      "- 위쪽에 속담의 앞부분이 나옵니다.",
      "- 아래 보기 중에서 이어질 뒷말을 골라 누르세요.",
      "- 방향키로 옮기고 스페이스로 고를 수도 있습니다.",
      "- 뒤 단계로 갈수록 덜 흔한 속담도 함께 나옵니다.",
      "",
      "",
      "이 게임은 인지 훈련을 돕는 도구이며, 치매를 진단하거나 치료하지 않습니다.",
      "특정 기관의 검사나 프로그램과는 관련이 없습니다.",
      "자세한 참고 연구는 함께 들어 있는 RESEARCH_BASIS.md 에 적어 두었습니다."
    ]
  };

  // A press on an ending or a dialog button this soon after the page first showed
  // that question or dialog was meant for the screen before (the second tap of a
  // double tap): it does nothing. The game's own guard (content/constants.h
  // PRESS_GUARD_FRAMES at 60 frames a second; the browser tests check the copy)
  // holds back the same presses on the canvas and the words they would send.
  var PRESS_GUARD_FRAMES = 24;
  var PRESS_GUARD_MS = PRESS_GUARD_FRAMES * 1000 / 60;
  var questionShownAt = -Infinity;
  var dialogShownAt = -Infinity;

  function tooSoonAfter(shownAt) { return performance.now() - shownAt < PRESS_GUARD_MS; }

  // The guide dialog is the one whose kicker is this; it also shows the guide text.
  var GUIDE_KICKER = 'GUIDE';
  var GUIDE_BACK_LABEL = '메인으로 돌아가기';

  // The state object carries the answer message but not its colour: the message
  // for a right answer is shown in the success colour, every other one as an error.
  function toastTone(text) {
    return text === CATALOGUE.correct ? 'success' : 'error';
  }

  // The top bar's centre line drops to the smaller size when it is wider than this
  // (the same limit the game's own top bar uses at 1440 pixels).
  var CENTER_LINE_MAX_WIDTH = GAME_WIDTH - 420;

  var $ = function (id) { return document.getElementById(id); };
  var canvas = $('canvas');
  var stage = $('stage');
  var overlay = $('overlay');
  var blocksLayer = $('blocks');
  var hud = $('hud');
  var hudLeft = $('hud-left');
  var hudCenter = $('hud-center');
  var hudRight = $('hud-right');
  var toast = $('toast');
  var menu = $('menu');
  var startButton = $('start-button');
  var veil = $('veil');
  var dialog = $('dialog');
  var dialogKicker = $('dialog-kicker');
  var dialogTitle = $('dialog-title');
  var dialogBody = $('dialog-body');
  var dialogLines = $('dialog-lines');
  var guide = $('guide');
  var primaryButton = $('dialog-primary');
  var secondaryButton = $('dialog-secondary');
  var loading = $('loading');
  var loadingText = $('loading-text');
  var logDownload = $('log-download');
  var logStatus = $('log-status');
  var logOpen = $('log-open');
  var logNote = $('log-note');
  var logView = $('log-view');
  var logBack = $('log-back');
  var play = $('play');
  var playQuestion = $('play-question');
  var playPrompt = $('play-prompt');
  var playEndings = $('play-endings');
  var readControls = $('read-controls');
  var readButton = $('read-button');
  var autoreadButton = $('autoread-button');
  var toastRegion = $('toast-region');
  var guideButton = $('guide-button');
  var gentleButton = $('gentle-button');
  var answerPanel = $('answer');
  var answerMessage = $('answer-message');
  var answerProverb = $('answer-proverb');
  var answerNext = $('answer-next');
  var root = document.documentElement;

  // ---- Action words, first in first out; the game takes one per frame.

  var pendingActions = [];

  function queueAction(word) {
    if (!word) return;
    // A second press of the same button before the game took the first adds nothing.
    if (pendingActions[pendingActions.length - 1] === word) return;
    pendingActions.push(word);
  }

  function consumeAction() {
    return pendingActions.length ? pendingActions.shift() : '';
  }

  function focusCanvas() {
    if (compact) {
      // The canvas is out of sight: the page's endings take the keys instead.
      playFocusWanted = true;
      focusPlay(false);
      return;
    }
    try {
      canvas.focus({ preventScroll: true });
    } catch (e) {
      canvas.focus();
    }
  }

  // ---- Fitting the 1440 × 900 picture into the viewport.

  var pointer = { x: undefined, y: undefined };

  function viewportSize() {
    var root = document.documentElement;
    return {
      width: root.clientWidth || window.innerWidth || GAME_WIDTH,
      height: root.clientHeight || window.innerHeight || GAME_HEIGHT
    };
  }

  function updateMetrics() {
    var box = canvas.getBoundingClientRect();
    var view = viewportSize();
    var metrics = {
      left: box.left,
      top: box.top,
      width: box.width,
      height: box.height,
      viewportWidth: view.width,
      viewportHeight: view.height
    };
    if (typeof pointer.x === 'number') {
      metrics.clientX = pointer.x;
      metrics.clientY = pointer.y;
    }
    window.__pellamCanvasMetrics = metrics;
  }

  // Under this scale the picture's endings would be set in under about 24 px type
  // (49 px at 1440 × 900) and their buttons be under 44 px high: the page then lays
  // the game out for the small screen itself.
  var COMPACT_BELOW_SCALE = 0.5;
  var compact = false;

  // The browser's own font size (16 px unless the player chose larger type): the
  // page's layout sets its type in rem, so it follows that choice.
  function playerFontScale() {
    var size = 16;
    try {
      size = parseFloat(window.getComputedStyle(root).fontSize) || 16;
    } catch (e) {
      // The default size, then.
    }
    return Math.max(1, size / 16);
  }

  // The page's own layout, rather than the picture: on a small screen; on a
  // screen held upright (a tablet gets its height for large endings instead of a
  // shrunken picture in its middle); and wherever the picture's endings would come
  // out smaller than the player's chosen type asks for.
  // Likewise when the player's system asks for more contrast or its own colours:
  // the endings' borders and the ring on the canvas are the game's palette, while
  // the page can draw its own endings in the colours asked for.
  function mediaMatches(query) {
    try {
      return !!window.matchMedia && window.matchMedia(query).matches;
    } catch (e) {
      return false;
    }
  }

  var CONTRAST_QUERIES = ['(prefers-contrast: more)', '(forced-colors: active)'];

  // Upright: clearly taller than wide (a tablet's 3:4 is 1.33); a window about as
  // high as wide keeps the picture, letterboxed.
  var UPRIGHT_RATIO = 1.2;

  function wantsPageLayout(view, scale) {
    if (view.height >= UPRIGHT_RATIO * view.width) return true;
    if (CONTRAST_QUERIES.some(mediaMatches)) return true;
    return scale < COMPACT_BELOW_SCALE * playerFontScale();
  }

  CONTRAST_QUERIES.forEach(function (query) {
    try {
      var list = window.matchMedia && window.matchMedia(query);
      if (list && typeof list.addEventListener === 'function') list.addEventListener('change', function () { fit(); });
    } catch (e) {
      // Noticed at the next resize instead.
    }
  });

  function fit() {
    var view = viewportSize();
    var scale = Math.min(view.width / GAME_WIDTH, view.height / GAME_HEIGHT);
    if (!(scale > 0)) scale = 1;
    var wasCompact = compact;
    compact = wantsPageLayout(view, scale);
    root.classList.toggle('compact', compact);
    root.classList.toggle('compact-wide', compact && view.width > view.height);
    if (compact) {
      // At least the screen's height, and longer where large type needs it: the
      // page then scrolls rather than losing an ending off its bottom.
      stage.style.width = view.width + 'px';
      stage.style.height = '';
      stage.style.minHeight = view.height + 'px';
      overlay.style.transform = 'none';
      overlay.style.width = view.width + 'px';
      overlay.style.height = '';
      overlay.style.minHeight = view.height + 'px';
    } else {
      stage.style.width = GAME_WIDTH * scale + 'px';
      stage.style.height = GAME_HEIGHT * scale + 'px';
      stage.style.minHeight = '';
      overlay.style.transform = 'scale(' + scale + ')';
      overlay.style.width = '';
      overlay.style.height = '';
      overlay.style.minHeight = '';
    }
    if (compact !== wasCompact) placeReadControls();
    placeAnswer();
    // Shown from the first fitting on, so that nothing moves once it is there.
    stage.classList.add('fitted');
    // Turning the phone redraws the same state in the other layout.
    if (current) render(current);
    else placeToast();
    updateMetrics();
  }

  function notePointer(event) {
    pointer.x = event.clientX;
    pointer.y = event.clientY;
    updateMetrics();
  }

  // The game takes a mouse press at the last position it saw the mouse move to on
  // the canvas. After a menu or a dialog (which catch the pointer) the mouse may
  // not have moved over the canvas yet, so tell it where the press is first.
  function syncMouseBeforePress(event) {
    if (event.target !== canvas || event.pointerType === 'touch') return;
    canvas.dispatchEvent(new MouseEvent('mousemove', {
      bubbles: true,
      cancelable: true,
      view: window,
      clientX: event.clientX,
      clientY: event.clientY,
      screenX: event.screenX,
      screenY: event.screenY
    }));
  }

  window.addEventListener('resize', function () { fit(); });
  window.addEventListener('orientationchange', function () { fit(); });
  window.addEventListener('scroll', updateMetrics, true);
  window.addEventListener('pointermove', notePointer, true);
  window.addEventListener('pointerdown', function (event) {
    notePointer(event);
    syncMouseBeforePress(event);
  }, true);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', function () { fit(); });
  if (window.ResizeObserver) new ResizeObserver(updateMetrics).observe(canvas);

  // ---- Stopping a game by touch: "그만하기", its question, and the Back button.
  //
  // During a game the top bar holds a "그만하기" button. It asks once ("그만할까요?")
  // and only then sends "stop", which leaves the level as Escape does (the session's
  // row, stopped, then the menu). Escape on a keyboard still leaves at once. The
  // browser's Back button asks the same question while a game runs: the page keeps
  // one history entry of its own on top while the game is in play, and a Back that
  // takes it away asks instead of leaving the site. When the game ends the entry is
  // taken away again, so that Back outside a game leaves as it always did.

  var stopButton = $('stop-button');
  var stopVeil = $('stop-veil');
  var stopDialog = $('stop-dialog');
  var stopYes = $('stop-yes');
  var stopNo = $('stop-no');
  var stopFocusBack = null;
  var stopKeysHeld = {};

  function stopAskOpen() { return !stopVeil.hidden; }

  // A game is in play: a question, its message, or the level summary between two
  // levels (the session is still open there).
  function gameInPlay(state) {
    if (!state) return false;
    if (state.hudVisible) return true;
    return !!state.modalVisible && text(state.primaryAction) === 'next' && text(state.secondaryAction) === 'menu';
  }

  function openStopAsk() {
    if (stopAskOpen() || !gameInPlay(current)) return;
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
    var back = stopFocusBack;
    stopFocusBack = null;
    if (!refocus) return;
    if (back && back !== document.body && document.contains(back) && back.offsetParent !== null && back !== stopButton) {
      back.focus({ preventScroll: true });
    } else {
      focusCanvas();
    }
  }

  function confirmStop() {
    var state = current;
    closeStopAsk(false);
    if (!gameInPlay(state)) return;
    // On the level summary its own "메인으로" word does it.
    queueAction(state.hudVisible ? 'stop' : 'menu');
  }

  function renderStop(state) {
    var playing = !!state.hudVisible;
    if (stopButton.hidden === playing) stopButton.hidden = !playing;
    if (!gameInPlay(state)) closeStopAsk(false);
    guardHistory(gameInPlay(state));
  }

  stopButton.addEventListener('click', openStopAsk);
  stopYes.addEventListener('click', confirmStop);
  stopNo.addEventListener('click', function () { closeStopAsk(true); });

  // With the question open no key reaches the game or the page behind it: Tab stays
  // on its two buttons, Escape keeps playing, Space and Return press the button
  // with the focus. Registered before every other key handler of the page.
  window.addEventListener('keydown', function (event) {
    if (!stopAskOpen()) return;
    event.stopImmediatePropagation();
    if (event.key === 'Tab') {
      keepTabIn(stopDialog, event);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      closeStopAsk(true);
    } else if (isActivationKey(event)) {
      if (event.repeat || !stopDialog.contains(document.activeElement)) event.preventDefault();
      else stopKeysHeld[event.key] = true;
    } else {
      event.preventDefault();
    }
  }, true);

  // The game cancels the keypress and keyup of every key, which would stop a
  // button's activation (Return acts on keypress, Space on keyup).
  window.addEventListener('keypress', function (event) {
    if (stopAskOpen() || stopKeysHeld[event.key]) event.stopImmediatePropagation();
  }, true);
  window.addEventListener('keyup', function (event) {
    if (!stopAskOpen() && !stopKeysHeld[event.key]) return;
    delete stopKeysHeld[event.key];
    event.stopImmediatePropagation();
  }, true);

  // The page's history entry over the game: pushed when a game starts, and taken
  // away (by going back over it) when the game is over.
  var GUARD = 'boramsol-game';
  var guardPushed = false;
  var guardLeaving = false;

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

  window.addEventListener('popstate', function () {
    if (guardLeaving) {
      guardLeaving = false;
      // The game may have started again while the entry was going away.
      if (gameInPlay(current)) pushGuard();
      return;
    }
    if (onGuardEntry()) {
      // Forward onto an old entry of a game that is over: back to where the page was.
      if (!gameInPlay(current)) {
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
    if (!gameInPlay(current)) return;
    pushGuard();
    if (stopAskOpen()) closeStopAsk(true);
    else openStopAsk();
  });

  // A page restored from the back-forward cache starts again from the menu: its old
  // entry over the game is left behind.
  window.addEventListener('pageshow', function (event) {
    if (event.persisted) guardLeaving = false;
  });

  // ---- Keyboard.

  var PAGE_KEYS = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown', 'Home', 'End'];

  function isActivationKey(event) {
    return event.key === ' ' || event.key === 'Enter';
  }

  function modalOpen() { return !veil.hidden; }

  function focusables(root) {
    return Array.prototype.filter.call(
      root.querySelectorAll('button, [tabindex="0"]'),
      function (el) { return !el.hidden && el.offsetParent !== null; });
  }

  function keepTabIn(box, event) {
    var items = focusables(box);
    if (!items.length) {
      event.preventDefault();
      return;
    }
    var first = items[0];
    var last = items[items.length - 1];
    var inside = box.contains(document.activeElement);
    if (event.shiftKey && (!inside || document.activeElement === first)) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && (!inside || document.activeElement === last)) {
      event.preventDefault();
      first.focus();
    }
  }

  // Leaving the page (tab closed, reloaded, another address) in the middle of a
  // game: no further frame will run, so the game finishes the open session as
  // stopped and saves its row now, as a closed desktop window does.
  // Calls one of the game's exported functions, when the game has it. A failure
  // is ignored: there is nothing more the page could do about it.
  function callGame(name) {
    try {
      var f = game()[name];
      if (typeof f === 'function') f();
    } catch (e) {
      // The game goes on as it was (or the page is going away).
    }
  }

  window.addEventListener('pagehide', function () { callGame('_boramsol_page_closing'); });

  // The same page shown again from the browser's back-forward cache: the game it
  // left was finished as stopped above, so a game that was in play goes back to
  // the menu (as a reload shows it) instead of going on outside any session.
  window.addEventListener('pageshow', function (event) {
    if (!event.persisted) return;
    pendingActions.length = 0;
    if (gentleSession) tellGentle();
    callGame('_boramsol_page_restored');
  });

  // Space and Return that this page took, until they are released: their key
  // repeats must not reach the game either.
  var heldByPage = {};

  // Runs before the game's own key handler (capture phase on the window).
  window.addEventListener('keydown', function (event) {
    if (logViewOpen()) {
      // The practice log view is the page's own: no key reaches the game.
      event.stopPropagation();
      if (event.key === 'Tab') keepTabIn(logView, event);
      else if (event.key === 'Escape') {
        event.preventDefault();
        closeLogView();
      } else if (isActivationKey(event)) {
        // As on the menu: a held key presses the button once.
        if (event.repeat) event.preventDefault();
        else heldByPage[event.key] = true;
      }
      return;
    }
    var target = event.target;
    var onPageControl = target !== canvas && target !== document.body &&
                        target !== document.documentElement && overlay.contains(target);
    if (event.key === 'Tab') {
      event.stopPropagation();
      if (modalOpen()) keepTabIn(dialog, event);
      return;
    }
    if (playShown() && handlePlayKey(event, onPageControl)) return;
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
  }, true);

  // The game's handler also cancels the keypress and keyup events of every key,
  // which would stop a button's activation (Return acts on keypress, Space on
  // keyup); the keys this page took stay with it to the end.
  window.addEventListener('keypress', function (event) {
    if (heldByPage[event.key] || logViewOpen()) event.stopPropagation();
  }, true);

  window.addEventListener('keyup', function (event) {
    if (logViewOpen()) event.stopPropagation();
    if (!heldByPage[event.key]) return;
    delete heldByPage[event.key];
    event.stopPropagation();
  }, true);

  window.addEventListener('blur', function () { heldByPage = {}; });

  // ---- Drawing the state.

  var current = null;
  var toastShown = '';

  function text(value) {
    if (value === undefined || value === null) return '';
    return String(value);
  }

  function lines(value) {
    return Array.isArray(value) ? value.map(text) : [];
  }

  // Changing a text the page already shows costs a new layout of the page, so
  // each setter leaves alone what is already as asked.
  function setText(el, value) {
    if (el.textContent !== value) el.textContent = value;
  }

  function fillLines(container, items, tag) {
    var shown = container.children;
    if (shown.length === items.length && items.every(function (item, i) {
      return shown[i].tagName === tag.toUpperCase() && shown[i].textContent === item;
    })) return;
    while (container.firstChild) container.removeChild(container.firstChild);
    items.forEach(function (item) {
      var el = document.createElement(tag);
      el.textContent = item;
      container.appendChild(el);
    });
  }

  var hudCenterFit = '';  // the centre line and layout it was last measured for

  function renderHud(state) {
    hud.hidden = !state.hudVisible;
    if (hud.hidden) return;
    fillLines(hudLeft, lines(state.leftLines), 'p');
    fillLines(hudRight, lines(state.rightLines), 'p');
    setText(hudCenter, text(state.centerLine));
    // Measuring the line's width lays the page out: only for a new line or layout.
    var fit = hudCenter.textContent + '|' + compact;
    if (fit === hudCenterFit) return;
    hudCenterFit = fit;
    hudCenter.classList.remove('compact');
    if (!compact && hudCenter.scrollWidth > CENTER_LINE_MAX_WIDTH) hudCenter.classList.add('compact');
  }

  function number(value, fallback) {
    return typeof value === 'number' && isFinite(value) ? value : fallback;
  }

  function renderBlock(el, block) {
    var key = JSON.stringify(block);
    if (el.boramsolShown === key) return;
    el.boramsolShown = key;
    var s = el.style;
    s.left = number(block.x, 0) + 'px';
    s.top = number(block.y, 0) + 'px';
    s.width = Math.max(0, number(block.w, 0)) + 'px';
    s.height = Math.max(0, number(block.h, 0)) + 'px';
    s.padding = number(block.paddingY, 0) + 'px ' + number(block.paddingX, 0) + 'px';
    s.fontSize = number(block.fontSize, 34) + 'px';
    s.fontWeight = String(number(block.fontWeight, 700));
    s.lineHeight = String(number(block.lineHeight, 1.25));
    s.color = text(block.color);
    s.backgroundColor = text(block.bgColor);
    s.borderColor = text(block.borderColor);
    el.classList.toggle('has-border', !!block.borderColor);
    el.textContent = text(block.text);
  }

  function renderBlocks(state) {
    var blocks = Array.isArray(state.contentBlocks) ? state.contentBlocks : [];
    while (blocksLayer.children.length > blocks.length) blocksLayer.removeChild(blocksLayer.lastChild);
    while (blocksLayer.children.length < blocks.length) {
      var el = document.createElement('div');
      el.className = 'block';
      blocksLayer.appendChild(el);
    }
    blocks.forEach(function (block, i) {
      renderBlock(blocksLayer.children[i], block && typeof block === 'object' ? block : {});
    });
  }

  // ---- The question and its endings drawn by the page (small screens).

  // The game's text blocks: the prompt is a centred text, each ending an option
  // label (its own padding); the endings come in option order.
  var OPTION_PADDING_X = 14;

  function questionOf(state) {
    var blocks = Array.isArray(state.contentBlocks) ? state.contentBlocks : [];
    var prompt = '';
    var endings = [];
    blocks.forEach(function (block) {
      if (!block || typeof block !== 'object') return;
      if (block.paddingX === OPTION_PADDING_X) endings.push(text(block.text));
      else if (!prompt) prompt = text(block.text);
    });
    return { prompt: prompt, endings: endings };
  }

  var shownQuestionKey = '';
  var chosenEnding = -1;
  var playFocusWanted = false;

  function playShown() { return compact && !play.hidden; }

  function endingButtons() { return Array.prototype.slice.call(playEndings.children); }

  function renderPlay(state, question) {
    var show = compact && !!state.hudVisible && question.endings.length > 0;
    play.hidden = !show;
    if (!show) return;
    setText(playPrompt, question.prompt);
    var buttons = endingButtons();
    while (buttons.length > question.endings.length) playEndings.removeChild(buttons.pop());
    while (buttons.length < question.endings.length) {
      var button = document.createElement('button');
      button.type = 'button';
      button.className = 'ending';
      var numberText = document.createElement('span');
      numberText.className = 'ending-number';
      numberText.setAttribute('aria-hidden', 'true');
      var label = document.createElement('span');
      label.className = 'ending-text';
      var tagText = document.createElement('span');
      tagText.className = 'ending-tag';
      tagText.setAttribute('aria-hidden', 'true');
      tagText.hidden = true;
      button.appendChild(numberText);
      button.appendChild(label);
      button.appendChild(tagText);
      button.addEventListener('click', onEnding);
      playEndings.appendChild(button);
      buttons.push(button);
    }
    var answering = text(state.toastText) !== '';
    var answer = answerOf(state);
    buttons.forEach(function (button, i) {
      button.dataset.index = String(i);
      setText(button.firstChild, String(i + 1));
      setText(button.children[1], question.endings[i]);
      // A waiting message marks the right ending and, when another, the one chosen.
      var tag = '';
      if (answer && i === answer.rightIndex) tag = answer.rightLabel;
      else if (answer && i === answer.chosenIndex) tag = answer.chosenLabel;
      setText(button.lastChild, tag);
      button.lastChild.hidden = tag === '';
      button.classList.toggle('right', !!answer && i === answer.rightIndex);
      button.classList.toggle('mine', !!answer && i === answer.chosenIndex && i !== answer.rightIndex);
      var name = (i + 1) + '번 ' + question.endings[i] + (tag ? ', ' + tag : '');
      if (button.getAttribute('aria-label') !== name) button.setAttribute('aria-label', name);
      button.classList.toggle('chosen', answering && !answer && i === chosenEnding);
      button.setAttribute('aria-disabled', answering ? 'true' : 'false');
    });
  }

  function onEnding(event) {
    var button = event.currentTarget;
    if (button.getAttribute('aria-disabled') === 'true') return;
    if (tooSoonAfter(questionShownAt)) return;
    var index = Number(button.dataset.index);
    chosenEnding = index;
    queueAction('answer ' + (index + 1));
  }

  // Keys while the page's own endings show: the arrows move among them and Space or
  // Return press the one with the focus, as on the canvas. Returns true when taken.
  function handlePlayKey(event, onPageControl) {
    var buttons = endingButtons();
    var at = buttons.indexOf(document.activeElement);
    var vertical = event.key === 'ArrowUp' || event.key === 'ArrowDown';
    if (vertical || event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
      if (onPageControl && at < 0) return false;  // another control of the page
      event.stopPropagation();
      event.preventDefault();
      if (!buttons.length) return true;
      var next = at < 0 ? 0 : at;
      if (event.key === 'ArrowUp') next = Math.max(0, at - 1);
      if (event.key === 'ArrowDown') next = Math.min(buttons.length - 1, at + 1);
      buttons[next].focus({ preventScroll: true });
      return true;
    }
    if (isActivationKey(event) && !onPageControl) {
      // Nothing of the page has the focus (the last answer was a tap): the key chooses
      // the ending the game's ring is on, the first of every new question, as Space
      // does on the canvas, and the keys go on from there.
      event.stopPropagation();
      event.preventDefault();
      if (buttons.length && !event.repeat) {
        buttons[0].focus({ preventScroll: true });
        buttons[0].click();
      }
      return true;
    }
    return false;
  }

  // A new question: the focus back on its first ending, when it was on the endings
  // (or the game asked for it), as the game's ring goes back to the first option.
  // After taps the focus is not moved onto an ending (its ring would look like a
  // choice); the keyboard's next press brings it there.
  function focusPlay(newQuestion) {
    if (!playShown()) return;
    var buttons = endingButtons();
    if (!buttons.length) return;
    var active = document.activeElement;
    var onEndings = buttons.indexOf(active) >= 0;
    var nothingFocused = !active || active === document.body || active === canvas;
    if (playFocusWanted || nothingFocused || (newQuestion && onEndings)) {
      playFocusWanted = false;
      if (!usingKeys) {
        if (onEndings && newQuestion) active.blur();
      } else if (newQuestion || !onEndings) {
        buttons[0].focus({ preventScroll: true });
      }
    }
  }

  // Whether the player's last press was on the keyboard (else a pointer or a finger).
  var usingKeys = false;
  window.addEventListener('keydown', function () { usingKeys = true; }, true);
  window.addEventListener('pointerdown', function () { usingKeys = false; }, true);

  // In the compact layout the answer's message lies over the top bar, so that the
  // question, the endings and the one chosen all stay in sight.
  function placeToast() {
    var s = toastRegion.style;
    if (!compact || play.hidden) {
      s.left = s.top = s.width = s.height = s.right = s.bottom = '';
      return;
    }
    var box = hud.getBoundingClientRect();
    var base = overlay.getBoundingClientRect();
    s.left = (box.left - base.left) + 'px';
    s.top = (box.top - base.top) + 'px';
    s.width = box.width + 'px';
    s.height = box.height + 'px';
    s.right = 'auto';
    s.bottom = 'auto';
  }

  // ---- Reading aloud.

  var AUTOREAD_KEY = 'boramsol.autoread';
  var speech = { voice: null, utterances: [] };

  function speechApi() {
    try {
      var synth = window.speechSynthesis;
      if (!synth || typeof window.SpeechSynthesisUtterance !== 'function') return null;
      return synth;
    } catch (e) {
      return null;
    }
  }

  function findKoreanVoice() {
    var synth = speechApi();
    if (!synth) return null;
    var voices = [];
    try {
      voices = synth.getVoices() || [];
    } catch (e) {
      return null;
    }
    var korean = Array.prototype.filter.call(voices, function (v) {
      return v && /^ko([-_]|$)/i.test(String(v.lang || ''));
    });
    var exact = korean.filter(function (v) { return /^ko[-_]KR$/i.test(String(v.lang)); });
    var local = exact.filter(function (v) { return v.localService; });
    return local[0] || exact[0] || korean[0] || null;
  }

  function autoreadOn() {
    try {
      return window.localStorage.getItem(AUTOREAD_KEY) === 'on';
    } catch (e) {
      return false;
    }
  }

  function setAutoread(on) {
    try {
      if (on) window.localStorage.setItem(AUTOREAD_KEY, 'on');
      else window.localStorage.removeItem(AUTOREAD_KEY);
    } catch (e) {
      // Not kept (storage blocked); it still holds for this visit.
    }
    autoreadSession = on;
    autoreadButton.setAttribute('aria-pressed', on ? 'true' : 'false');
  }

  var autoreadSession = autoreadOn();

  function reading() { return speech.utterances.length > 0; }

  function showReading(on) {
    readButton.setAttribute('aria-pressed', on ? 'true' : 'false');
  }

  function stopReading() {
    var synth = speechApi();
    var was = reading();
    speech.utterances = [];
    showReading(false);
    if (synth && was) {
      try {
        synth.cancel();
      } catch (e) {
        // Nothing more to stop.
      }
    }
  }

  // What is read: the first half of the proverb, then the endings with their numbers.
  function readingTexts(question) {
    var parts = [question.prompt.replace(/\s*…\s*$/, '')];
    question.endings.forEach(function (ending, i) { parts.push((i + 1) + '번, ' + ending); });
    return parts.filter(function (t) { return t !== ''; });
  }

  function startReading(question, texts) {
    var synth = speechApi();
    if (!synth || !speech.voice) return;
    stopReading();
    texts = texts || readingTexts(question);
    if (!texts.length) return;
    var batch = [];
    texts.forEach(function (t, i) {
      var u = new window.SpeechSynthesisUtterance(t);
      u.lang = 'ko-KR';
      u.voice = speech.voice;
      u.rate = 0.9;
      if (i === texts.length - 1) {
        var done = function () {
          if (speech.utterances === batch) {
            speech.utterances = [];
            showReading(false);
          }
        };
        u.onend = done;
        u.onerror = done;
      }
      batch.push(u);
    });
    speech.utterances = batch;
    showReading(true);
    try {
      batch.forEach(function (u) { synth.speak(u); });
    } catch (e) {
      speech.utterances = [];
      showReading(false);
    }
  }

  // A waiting message is read as its message, then the whole proverb.
  function answerTexts(state) {
    var answer = answerOf(state);
    if (!answer) return null;
    return [text(state.toastText), answer.proverb].filter(function (t) { return t !== ''; });
  }

  function onReadButton(event) {
    if (reading()) stopReading();
    else if (current) startReading(questionOf(current), answerTexts(current));
    // Pressed with the mouse on the canvas layout: the keys go back to the game.
    if (!compact && event.detail > 0) focusCanvas();
  }

  function onAutoreadButton(event) {
    setAutoread(!autoreadSession);
    // Turned on: the question already on the screen is read at once, as every
    // new one will be.
    if (autoreadSession && current && !reading()) startReading(questionOf(current));
    if (!compact && event.detail > 0) focusCanvas();
  }

  function speechReady() {
    speech.voice = findKoreanVoice();
    if (current) renderReadControls(current, questionOf(current));
  }

  function renderReadControls(state, question) {
    var show = !!speech.voice && !!state.hudVisible && question.endings.length > 0;
    readControls.hidden = !show;
    if (!show && reading()) stopReading();
  }

  // The read controls sit in the board's right margin on the picture, and under
  // the question on a small screen.
  function placeReadControls() {
    if (compact) {
      if (readControls.parentNode !== playQuestion) playQuestion.appendChild(readControls);
    } else if (readControls.parentNode !== overlay) {
      overlay.insertBefore(readControls, toastRegion);
    }
  }

  // A question is new when its level, number or text differs.
  function questionKey(state, question) {
    if (!state.hudVisible || !question.endings.length) return '';
    return JSON.stringify([lines(state.leftLines), question.prompt, question.endings]);
  }

  function renderQuestion(state) {
    var question = questionOf(state);
    var key = questionKey(state, question);
    var isNew = key !== shownQuestionKey;
    if (isNew) {
      shownQuestionKey = key;
      chosenEnding = -1;
      stopReading();
      if (key !== '') questionShownAt = performance.now();
    }
    renderPlay(state, question);
    renderReadControls(state, question);
    placeToast();
    focusPlay(isNew && key !== '');
    if (isNew && key !== '' && autoreadSession && !readControls.hidden) startReading(question);
    var answerKey = answerShownKey(state);
    if (answerKey !== shownAnswerKey) {
      shownAnswerKey = answerKey;
      if (answerKey !== '' && autoreadSession && !readControls.hidden) startReading(question, answerTexts(state));
    }
  }

  // ---- "천천히 배우기": the message that waits for "다음".

  var GENTLE_KEY = 'boramsol.gentle';
  var shownAnswerKey = '';

  // The state's answer record, checked; null when no message waits.
  function answerOf(state) {
    var a = state && state.answer;
    if (!a || typeof a !== 'object' || !state.hudVisible || text(state.toastText) === '') return null;
    return {
      proverb: text(a.proverb),
      rightIndex: number(a.rightIndex, -1),
      chosenIndex: number(a.chosenIndex, -1),
      rightLabel: text(a.rightLabel),
      chosenLabel: text(a.chosenLabel),
      continueLabel: text(a.continueLabel),
      continueAction: text(a.continueAction)
    };
  }

  function answerShownKey(state) {
    var a = answerOf(state);
    return a ? JSON.stringify([lines(state.leftLines), text(state.toastText), a.proverb]) : '';
  }

  function renderAnswer(state) {
    var a = answerOf(state);
    var wasShown = !answerPanel.hidden;
    answerPanel.hidden = !a;
    root.classList.toggle('answer-waits', !!a);
    if (!a) return;
    var message = text(state.toastText);
    setText(answerMessage, message);
    answerMessage.dataset.tone = toastTone(message);
    answerPanel.dataset.tone = toastTone(message);
    setText(answerProverb, a.proverb);
    setText(answerNext, a.continueLabel);
    answerNext.dataset.action = a.continueAction;
    // The keys go to "다음" (where a press of Space or Return presses it), unless
    // another control of the page has them.
    if (!wasShown) {
      var active = document.activeElement;
      var free = !active || active === document.body || active === canvas ||
                 endingButtons().indexOf(active) >= 0;
      if (free) answerNext.focus({ preventScroll: true });
    }
  }

  // The answer's panel lies under the question on a small screen, over the top bar
  // on the picture.
  function placeAnswer() {
    if (compact && root.classList.contains('compact-wide')) {
      if (answerPanel.parentNode !== playQuestion) playQuestion.appendChild(answerPanel);
    } else if (compact) {
      if (answerPanel.parentNode !== play || answerPanel.nextSibling !== playEndings) {
        play.insertBefore(answerPanel, playEndings);
      }
    } else if (answerPanel.parentNode !== overlay) {
      overlay.insertBefore(answerPanel, toastRegion);
    }
  }

  function gentleStored() {
    try {
      return window.localStorage.getItem(GENTLE_KEY) === 'on';
    } catch (e) {
      return false;
    }
  }

  var gentleSession = gentleStored();

  function showGentle() {
    gentleButton.setAttribute('aria-pressed', gentleSession ? 'true' : 'false');
    setText($('gentle-state'), gentleSession ? CATALOGUE.gentle_on : CATALOGUE.gentle_off);
  }

  function tellGentle() {
    queueAction(gentleSession ? 'gentle on' : 'gentle off');
  }

  function onGentleButton() {
    gentleSession = !gentleSession;
    try {
      if (gentleSession) window.localStorage.setItem(GENTLE_KEY, 'on');
      else window.localStorage.removeItem(GENTLE_KEY);
    } catch (e) {
      // Not kept (storage blocked); it still holds for this visit.
    }
    showGentle();
    tellGentle();
  }

  function renderToast(state) {
    // A waiting message shows in its own panel instead.
    var message = answerOf(state) ? '' : text(state.toastText);
    if (message === toastShown) return;
    toastShown = message;
    toast.hidden = message === '';
    toast.textContent = message;
    toast.dataset.tone = message ? toastTone(message) : '';
  }

  function renderMenu(state) {
    if (!state.menuVisible && logViewOpen()) closeLogView();
    var wasHidden = menu.hidden || overlay.classList.contains('starting');
    overlay.classList.remove('starting');
    menu.hidden = !state.menuVisible || logViewOpen();
    if (menu.hidden && !wasHidden) logStatusTold();
    showLogStatus();
    if (!menu.hidden && wasHidden) {
      logNote.textContent = '';
      if (!modalOpenIn(state)) startButton.focus({ preventScroll: true });
    }
  }

  function modalOpenIn(state) { return !!state.modalVisible; }

  // The guide text, line by line: "- " lines become the items of a list, the line
  // just before a list is its heading, empty lines are gaps.
  function renderGuide(show) {
    guide.hidden = !show;
    if (!show || guide.childNodes.length) return;
    var isBullet = function (line) { return typeof line === 'string' && line.indexOf('- ') === 0; };
    var list = null;
    CATALOGUE.guide.forEach(function (line, i, all) {
      if (isBullet(line)) {
        if (!list) {
          list = document.createElement('ul');
          list.className = 'guide-list';
          guide.appendChild(list);
        }
        var item = document.createElement('li');
        item.textContent = line.slice(2);
        list.appendChild(item);
        return;
      }
      list = null;
      var el = document.createElement('p');
      if (line.trim() === '') {
        el.className = 'guide-gap';
        el.setAttribute('aria-hidden', 'true');
      } else {
        if (isBullet(all[i + 1])) el.className = 'guide-heading';
        el.textContent = line;
      }
      guide.appendChild(el);
    });
  }

  function renderDialog(state) {
    var wasOpen = modalOpen();
    var previousTitle = dialogTitle.textContent;
    var open = modalOpenIn(state);
    veil.hidden = !open;
    document.documentElement.classList.toggle('dialog-open', open);
    if (!open) return;
    var kicker = text(state.modalKicker);
    var isGuide = kicker === GUIDE_KICKER;
    dialogKicker.textContent = kicker;
    dialogKicker.hidden = kicker === '';
    dialogTitle.textContent = text(state.modalTitle);
    dialogBody.textContent = text(state.modalBody);
    fillLines(dialogLines, lines(state.modalLines), 'li');
    dialogLines.hidden = dialogLines.children.length === 0;
    dialog.classList.toggle('dialog-guide', isGuide);
    renderGuide(isGuide);

    // The guide's sentence speaks of a "메인으로 돌아가기" button: its button says so.
    primaryButton.textContent = isGuide ? GUIDE_BACK_LABEL : text(state.primaryLabel) || text(state.primaryAction);
    primaryButton.dataset.action = text(state.primaryAction);
    var secondary = text(state.secondaryAction);
    secondaryButton.hidden = secondary === '';
    secondaryButton.textContent = text(state.secondaryLabel) || secondary;
    secondaryButton.dataset.action = secondary;

    if (!wasOpen || previousTitle !== dialogTitle.textContent) {
      dialogShownAt = performance.now();
      guide.scrollTop = 0;
      primaryButton.focus({ preventScroll: true });
    }
  }

  function setState(json) {
    var state;
    try {
      state = typeof json === 'string' ? JSON.parse(json) : json;
    } catch (e) {
      return;
    }
    if (!state || typeof state !== 'object') return;
    current = state;
    if (loadTimer) {
      window.clearTimeout(loadTimer);
      loadTimer = 0;
    }
    loading.hidden = true;
    render(state);
  }

  function render(state) {
    overlay.classList.toggle('blocking', !!state.blockPointer);
    renderBlocks(state);
    renderHud(state);
    renderQuestion(state);
    renderToast(state);
    renderAnswer(state);
    renderDialog(state);
    renderMenu(state);
    renderStop(state);
  }

  // ---- The practice log: its file as a download, its chart as a view.

  var NO_LOG_YET = '아직 연습 기록이 없습니다. 게임을 한 번 하고 나면 여기에서 보실 수 있습니다.';
  var LOG_SAVED = '연습 기록 파일을 내려받았습니다.';
  var LOG_UNAVAILABLE = '지금은 연습 기록을 열 수 없습니다. 잠시 뒤에 다시 눌러 주세요.';
  // Where the browser may delete the record after days without a visit (Safari on an
  // iPhone or iPad, not started from the Home Screen).
  var KEEP_NOTE_TITLE = '기록을 오래 간직하시려면';
  var KEEP_NOTE_TEXT = '며칠 동안 게임을 열지 않으면 이 기기가 연습 기록을 지울 수 있습니다. ' +
    '게임을 홈 화면에 추가해 두시면 기록이 계속 남습니다.';
  var KEEP_NOTE_HOW = '추가하는 방법: "공유" 단추를 누르고 "홈 화면에 추가"를 고르세요.';
  var KEEP_NOTE_CLOSE = '알겠습니다';

  function game() { return window.Module || {}; }

  // The log file's path in the game's file system; '' before the game runs.
  function practiceLogPath() {
    try {
      var m = game();
      if (typeof m._boramsol_practice_log_file !== 'function') return '';
      return m.UTF8ToString(m._boramsol_practice_log_file());
    } catch (e) {
      return '';
    }
  }

  // The file's bytes as the game wrote them; null when there is none (or it is empty).
  function practiceLogBytes(path) {
    try {
      var bytes = game().FS.readFile(path);
      return bytes && bytes.length ? bytes : null;
    } catch (e) {
      return null;
    }
  }

  // Whether the browser keeps the log, beside its buttons: said while it is not
  // (the game gives the text; '' while all is well).
  function showLogStatus() {
    var text = '';
    try {
      var m = game();
      if (typeof m._boramsol_practice_log_status === 'function') text = m.UTF8ToString(m._boramsol_practice_log_status());
    } catch (e) {
      text = '';
    }
    if (logStatus.textContent !== text) logStatus.textContent = text;
    logStatus.hidden = !text;
  }
  function logStatusTold() {
    try {
      var m = game();
      if (!logStatus.hidden && typeof m._boramsol_practice_log_status_told === 'function') m._boramsol_practice_log_status_told();
    } catch (e) {}
  }
  window.addEventListener('boramsol-log-status', showLogStatus);

  function sayAboutLog(message) {
    // The same message again must still be announced.
    logNote.textContent = '';
    window.setTimeout(function () { logNote.textContent = message; }, 30);
  }

  function downloadLog() {
    var path = practiceLogPath();
    if (!path) {
      sayAboutLog(LOG_UNAVAILABLE);
      return;
    }
    var bytes = practiceLogBytes(path);
    if (!bytes) {
      sayAboutLog(NO_LOG_YET);
      return;
    }
    var url = URL.createObjectURL(new Blob([bytes], { type: 'text/csv' }));
    var link = document.createElement('a');
    link.href = url;
    link.download = path.slice(path.lastIndexOf('/') + 1);
    link.hidden = true;
    document.body.appendChild(link);
    link.click();
    document.body.removeChild(link);
    window.setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
    sayAboutLog(LOG_SAVED);
    keysBackAfterDownload();
  }

  function logViewOpen() { return !logView.hidden; }

  // The view itself (the log read in steps, its list in pages, "보내기") is log_view.js.
  var logViewer = BoramsolLogView({
    game: game,
    logPath: practiceLogPath,
    say: sayAboutLog,
    noLogYet: NO_LOG_YET,
    unavailable: LOG_UNAVAILABLE,
    shown: function () {
      logNote.textContent = '';
      menu.hidden = true;
    },
    hidden: function () {
      if (current && current.menuVisible) {
        menu.hidden = false;
        logOpen.focus({ preventScroll: true });
      }
    }
  });

  function openLogView() { logViewer.open(); }

  function closeLogView() { logViewer.close(); }

  logDownload.addEventListener('click', downloadLog);
  logOpen.addEventListener('click', openLogView);
  logBack.addEventListener('click', closeLogView);

  function onButton(event) {
    var word = event.currentTarget.dataset.action;
    if (!word) return;
    if (dialog.contains(event.currentTarget) && tooSoonAfter(dialogShownAt)) return;
    queueAction(word);
  }
  startButton.addEventListener('click', onButton);
  guideButton.addEventListener('click', onButton);
  readButton.addEventListener('click', onReadButton);
  autoreadButton.addEventListener('click', onAutoreadButton);
  primaryButton.addEventListener('click', onButton);
  answerNext.addEventListener('click', onButton);
  gentleButton.addEventListener('click', onGentleButton);
  secondaryButton.addEventListener('click', onButton);

  // ---- The keys after a download.
  // A download can take the keyboard away from the page (Firefox opens its downloads
  // panel over it), and the focus that comes back would sit on the download button,
  // where Space downloads again. Right after the download starts, and when the page
  // has its focus back, the keys go to the game again, as after any page action.
  var downloadStarted = false;

  function keysBackAfterDownload() {
    downloadStarted = true;
    window.setTimeout(keysToGame, 0);
  }

  function keysToGame() {
    if (logViewOpen() || modalOpen() || !current || !current.menuVisible) return;
    focusCanvas();
  }

  window.addEventListener('focus', function () {
    if (!downloadStarted) return;
    downloadStarted = false;
    keysToGame();
  });

  // ---- Storage the browser may delete.
  // Ask the browser to keep the record for good where it grants that without asking
  // the player: Firefox would ask in a bar of its own, so there only a permission
  // already given counts; Chromium and WebKit decide by themselves, never asking.
  function keepStorageForGood() {
    var storage = navigator.storage;
    if (!storage || typeof storage.persist !== 'function' || typeof storage.persisted !== 'function') return;
    var asksThePlayer = /\bFirefox\//.test(navigator.userAgent || '');
    var granted = function () {
      if (!navigator.permissions || typeof navigator.permissions.query !== 'function') return Promise.resolve(!asksThePlayer);
      return navigator.permissions.query({ name: 'persistent-storage' }).then(function (status) {
        return status.state === 'granted' || (status.state === 'prompt' && !asksThePlayer);
      }, function () { return !asksThePlayer; });
    };
    storage.persisted().then(function (already) {
      if (already) return null;
      return granted().then(function (ok) { return ok ? storage.persist() : null; });
    }).catch(function () {
      // The record is kept as the browser keeps it.
    });
  }

  // Safari on an iPhone or an iPad (an iPad may call itself a Mac with a touch
  // screen) deletes a site's storage after some days without a visit, unless the
  // game was started from the Home Screen.
  function recordMayBeDeleted() {
    var ua = navigator.userAgent || '';
    var apple = /iPhone|iPad|iPod/.test(ua) || (navigator.platform === 'MacIntel' && navigator.maxTouchPoints > 1);
    if (!apple || !/AppleWebKit\//.test(ua)) return false;
    var fromHomeScreen = navigator.standalone === true ||
      (typeof window.matchMedia === 'function' &&
       (window.matchMedia('(display-mode: standalone)').matches ||
        window.matchMedia('(display-mode: fullscreen)').matches));
    return !fromHomeScreen;
  }

  var KEEP_NOTE_SEEN = 'boramsol-keep-note-seen';

  // Said once: the note stays on the menu until the player has read it.
  function showKeepNote() {
    var note = $('keep-note');
    if (!note || !recordMayBeDeleted()) return;
    try {
      if (window.localStorage.getItem(KEEP_NOTE_SEEN)) return;
    } catch (e) {
      // Without localStorage the note shows on every visit.
    }
    $('keep-note-title').textContent = KEEP_NOTE_TITLE;
    $('keep-note-text').textContent = KEEP_NOTE_TEXT;
    $('keep-note-how').textContent = KEEP_NOTE_HOW;
    $('keep-note-download').textContent = logDownload.textContent;
    $('keep-note-close').textContent = KEEP_NOTE_CLOSE;
    $('keep-note-download').addEventListener('click', downloadLog);
    $('keep-note-close').addEventListener('click', function () {
      try {
        window.localStorage.setItem(KEEP_NOTE_SEEN, '1');
      } catch (e) {
        // Shown again next time.
      }
      note.hidden = true;
      startButton.focus({ preventScroll: true });
    });
    note.hidden = false;
  }

  keepStorageForGood();
  showKeepNote();

  // ---- Start.

  $('menu-title').textContent = CATALOGUE.title;
  $('menu-subtitle').textContent = CATALOGUE.subtitle;
  $('menu-hint').textContent = CATALOGUE.press_i;
  $('menu-basis').textContent = CATALOGUE.paper_basis;
  // The menu's texts are fixed, so it shows at once while the game loads; its
  // buttons stay hidden until the game's first state, as they could do nothing yet.
  overlay.classList.add('starting');
  menu.hidden = false;
  autoreadButton.setAttribute('aria-pressed', autoreadSession ? 'true' : 'false');
  setText($('gentle-name'), CATALOGUE.gentle_learning);
  showGentle();
  // The game hears the kept choice before its first frame's press can need it.
  if (gentleSession) tellGentle();
  fit();
  placeReadControls();
  placeAnswer();
  (function () {
    var synth = speechApi();
    if (!synth) return;
    speechReady();
    try {
      if (typeof synth.addEventListener === 'function') synth.addEventListener('voiceschanged', speechReady);
      else synth.onvoiceschanged = speechReady;
    } catch (e) {
      // Voices that come later are not seen; the button stays hidden.
    }
  }());

  window.__pellamGameUi = {
    focusCanvas: focusCanvas,
    consumeAction: consumeAction,
    setState: setState
  };

  // ---- A load that fails: the game's code or its .wasm could not be fetched, or the
  // game has not shown its first picture in LOAD_TIMEOUT_MS. The page says so and
  // offers to try again (a reload); nothing of the practice log is touched, since
  // the game that keeps it never ran.

  var LOAD_TIMEOUT_MS = 20000;
  var LOAD_FAILED = '게임을 불러오지 못했습니다.';
  var LOAD_FAILED_HINT = '인터넷 연결을 확인하시고 아래 단추를 눌러 다시 시도해 주세요.';
  var retryButton = $('loading-retry');
  var loadingHint = $('loading-hint');

  // The browser tests shorten the wait by setting this before the page runs.
  function loadTimeout() {
    var ms = Number(window.__boramsolLoadTimeoutMs);
    return ms > 0 ? ms : LOAD_TIMEOUT_MS;
  }

  function showFailure() {
    if (current) return;
    loading.hidden = false;
    loading.classList.add('failed');
    loadingText.textContent = LOAD_FAILED;
    loadingHint.textContent = LOAD_FAILED_HINT;
    loadingHint.hidden = false;
    retryButton.hidden = false;
    if (!retryButton.contains(document.activeElement)) retryButton.focus({ preventScroll: true });
  }

  // The game's loader lets a failed download of its .wasm go by as a promise that
  // nobody waits for; before the game's first state nothing else runs that could.
  window.addEventListener('unhandledrejection', function () {
    if (!current) showFailure();
  });

  retryButton.addEventListener('click', function () { window.location.reload(); });
  var loadTimer = window.setTimeout(showFailure, loadTimeout());

  // boramsol.js or boramsol.wasm missing or broken.
  window.addEventListener('error', function (event) {
    if (event.target && event.target.tagName === 'SCRIPT') showFailure();
  }, true);

  // The game's code is fetched once the menu's texts have been painted, so that
  // they never wait for it (a tab opened in the background, which paints nothing,
  // fetches it a moment later all the same).
  var gameLoading = false;
  function loadGame() {
    if (gameLoading) return;
    gameLoading = true;
    var name = document.querySelector('meta[name="boramsol-code"]');
    var script = document.createElement('script');
    script.src = name ? name.getAttribute('content') : 'boramsol.js';
    document.body.appendChild(script);
  }
  window.requestAnimationFrame(function () { window.setTimeout(loadGame, 0); });
  window.setTimeout(loadGame, 1000);

  return {
    canvas: canvas,
    print: function (line) { console.log(line); },
    printErr: function (line) { console.warn(line); },
    onAbort: showFailure
  };
}());
