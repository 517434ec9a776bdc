// SPDX-License-Identifier: Apache-2.0
// The practice log's view ("연습 기록 보기") and its "보내기".
//
// The game reads its log file and makes the view's HTML, as the caregivers' report
// does, in steps that the page never waits for:
//   Module._boramsol_practice_view_begin()      -> 1 when the file has bytes, else 0
//   Module._boramsol_practice_view_read(bytes)  -> reads on; 1 once all is read
//   Module._boramsol_practice_view_html()       -> the cards, the chart and the first
//                                                  page of games ('' without a line)
//   Module._boramsol_practice_view_more(first)  -> the next page of games
//   Module._boramsol_practice_report_html()     -> the report page boramsol-report makes
//   Module._boramsol_practice_report_file()     -> its file name
//   Module._boramsol_practice_share_text()      -> a few lines for the family
// The log is read a piece at a time with a return to the browser whenever a piece
// has taken a few milliseconds, so that a log of years stays a page that answers.
// Every game of the list comes in pages: a "지난 게임 더 보기" button asks for the next.
//
// "보내기": where the browser can share files (a phone), the report page and the
// short text go to the share sheet; elsewhere the report page is downloaded.

import { TEXTS } from '../texts.js';
import { downloadFile } from './download.js';
import { page } from './elements.js';

// How much of the log one call reads, and how long the page works before it
// lets the browser in again.
var READ_BYTES = 256 * 1024;
var SLICE_MS = 8;

function now() { return (window.performance && performance.now) ? performance.now() : Date.now(); }

// A return to the browser that is not held back as a nested timer would be.
var yieldNow = (function () {
  if (typeof MessageChannel !== 'function') return function (fn) { window.setTimeout(fn, 0); };
  var channel = new MessageChannel();
  var waiting = [];
  channel.port1.onmessage = function () {
    var fn = waiting.shift();
    if (fn) fn();
  };
  return function (fn) {
    waiting.push(fn);
    channel.port2.postMessage(0);
  };
}());

// A text the game made in a buffer the page frees; null when it gave none.
function take(m, at) {
  if (!at) return null;
  try {
    return m.UTF8ToString(at);
  } finally {
    m._free(at);
  }
}

// options: game() the game's object; logPath() its log's path ('' before it runs);
// say(message) a note under the menu's log buttons; noLogYet, unavailable the
// notes for no log and for a log that cannot be read; shown() and hidden() when
// the view comes and goes.
export function createLogView(options) {
  var view = page.logView;
  var chart = page.logChart;
  var reading = page.logReading;
  var back = page.logBack;
  var share = page.logShare;
  var shareNote = page.logShareNote;
  var round = 0;  // which opening a step belongs to: a closed view drops the rest
  var pages = 0;  // the pages of games shown: each new one is a new screen for the press guard
  var sharing = false;  // a share sheet is open: "보내기" waits for its answer

  function game() { return options.game() || {}; }

  function clearChart() {
    while (chart.firstChild) chart.removeChild(chart.firstChild);
  }

  function say(message) {
    shareNote.textContent = '';
    window.setTimeout(function () { shareNote.textContent = message; }, 30);
  }

  function show() {
    options.shown();
    shareNote.textContent = '';
    view.hidden = false;
    view.scrollTop = 0;
    back.focus({ preventScroll: true });
  }

  function fail(message) {
    round++;
    view.hidden = true;
    reading.hidden = true;
    clearChart();
    options.hidden();
    options.say(message);
  }

  // The view's HTML, and then (a step of its own, as each is one long piece of work
  // on a long log) into the page.
  function finish(m, mine) {
    if (mine !== round) return;
    var html;
    try {
      html = take(m, m._boramsol_practice_view_html());
    } catch (e) {
      html = null;
    }
    if (html === null) return fail(options.unavailable);
    // Only a header: no game yet.
    if (html === '') return fail(options.noLogYet);
    then(function () {
      if (mine !== round) return;
      reading.hidden = true;
      share.hidden = false;
      // The game builds this from the numbers it parsed and escapes every text.
      chart.innerHTML = html;
      pages++;
    });
  }

  var until = 0;  // the end of the current slice of work

  // Goes on at once while the slice lasts, else after a return to the browser: a
  // short log opens within the press, a long one never holds the page for long.
  function then(fn) {
    if (now() < until) {
      fn();
      return;
    }
    yieldNow(function () {
      until = now() + SLICE_MS;
      fn();
    });
  }

  function readOn(m, mine) {
    if (mine !== round) return;
    try {
      while (!m._boramsol_practice_view_read(READ_BYTES)) {
        if (now() >= until) {
          then(function () { readOn(m, mine); });
          return;
        }
      }
    } catch (e) {
      return fail(options.unavailable);
    }
    then(function () { finish(m, mine); });
  }

  function open() {
    var m = game();
    if (!options.logPath() || typeof m._boramsol_practice_view_begin !== 'function') {
      options.say(options.unavailable);
      return;
    }
    var begun;
    try {
      begun = m._boramsol_practice_view_begin();
    } catch (e) {
      options.say(options.unavailable);
      return;
    }
    if (!begun) {
      options.say(options.noLogYet);
      return;
    }
    var mine = ++round;
    clearChart();
    share.hidden = true;
    reading.hidden = false;
    show();
    until = now() + SLICE_MS;
    readOn(m, mine);
  }

  function close() {
    if (view.hidden) return;
    round++;
    view.hidden = true;
    reading.hidden = true;
    clearChart();
    options.hidden();
  }

  // "지난 게임 더 보기": the next page of games in place of the button.
  chart.addEventListener('click', function (event) {
    var button = event.target.closest ? event.target.closest('button[data-more]') : null;
    if (!button || button.disabled) return;
    // One page for one press: the button goes as its page comes.
    button.disabled = true;
    var m = game();
    var html;
    try {
      html = take(m, m._boramsol_practice_view_more(parseInt(button.getAttribute('data-more'), 10) || 0));
    } catch (e) {
      html = null;
    }
    if (!html) {
      button.disabled = false;
      return;
    }
    pages++;
    var holder = button.parentNode;
    var at = holder.previousSibling;
    holder.insertAdjacentHTML('beforebegin', html);
    holder.parentNode.removeChild(holder);
    // The keys go on where the new games begin (their first day, or the next button).
    var first = at ? at.nextSibling : chart.firstChild;
    while (first && first.nodeType !== 1) first = first.nextSibling;
    var target = first && (first.querySelector('h3') || first);
    if (target) {
      target.setAttribute('tabindex', '-1');
      target.focus({ preventScroll: false });
    }
  });

  // After a share sheet or a download the browser may give the focus back to the
  // page's body: the keys go on from the view's own button. A download of the report
  // can keep the keyboard away (Firefox's downloads panel over the page) and leave the
  // focus on "보내기", where Space would send again: the keys go to the view's own
  // button then too.
  var reportDownloaded = false;
  function keysBack() {
    if (view.hidden) return;
    var active = document.activeElement;
    var fromSend = reportDownloaded && active === share;
    reportDownloaded = false;
    if (!active || active === document.body || !view.contains(active) || fromSend) back.focus({ preventScroll: true });
  }
  window.addEventListener('focus', function () { if (!sharing) keysBack(); });

  function download(html, name) {
    downloadFile(html, name, 'text/html');
    say(TEXTS.report_saved);
    reportDownloaded = true;
    window.setTimeout(keysBack, 0);
  }

  share.addEventListener('click', function () {
    // A second press while the share sheet is open does nothing: the browser would
    // refuse a second share() and the file would be downloaded beside it.
    if (sharing) return;
    var m = game();
    var html, text, name;
    try {
      html = take(m, m._boramsol_practice_report_html());
      text = take(m, m._boramsol_practice_share_text()) || '';
      name = m.UTF8ToString(m._boramsol_practice_report_file());
    } catch (e) {
      html = null;
    }
    if (!html || !name) {
      say(TEXTS.no_report);
      return;
    }
    var file = null;
    try {
      file = new File([html], name, { type: 'text/html' });
    } catch (e) {
      file = null;
    }
    var nav = window.navigator;
    var canShare = false;
    try {
      canShare = !!(file && typeof nav.share === 'function' && typeof nav.canShare === 'function' &&
        nav.canShare({ files: [file] }));
    } catch (e) {
      canShare = false;
    }
    if (!canShare) {
      download(html, name);
      return;
    }
    var sent;
    try {
      sent = Promise.resolve(nav.share({ files: [file], text: text }));
    } catch (e) {
      download(html, name);
      return;
    }
    sharing = true;
    // Said only once the browser says the report went; the keys come back to the
    // view whichever way the sheet closed.
    sent.then(function () {
      sharing = false;
      say(TEXTS.report_shared);
      keysBack();
    }, function (error) {
      sharing = false;
      keysBack();
      // The player closed the share sheet: nothing to say. A share the browser
      // refused as one already open is not a failure either. Anything else: the file instead.
      if (error && (error.name === 'AbortError' || error.name === 'InvalidStateError')) return;
      download(html, name);
    });
  });

  return {
    open: open,
    close: close,
    isOpen: function () { return !view.hidden; },
    screen: function () { return (reading.hidden ? 'read ' : 'reading ') + pages; },
  };
}
