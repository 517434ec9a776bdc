// SPDX-License-Identifier: Apache-2.0
// Every key and every press of the page goes through here first, and the screen
// on top hears it before the one below: the stop question, the practice log's
// view, a dialog, the gentle way's message, the menu, the page's endings, and the
// game's canvas last.
//
// Two rules hold for every screen alike:
// - The browser's own keys stay hers. The game takes only the keys it plays with
//   (the arrows, Space, Return, Escape, I and S) and never with Ctrl, Alt or Meta
//   held; every other key (zoom, reload, Back, the browser's shortcuts) goes by
//   the game's key handler, which would cancel it, and keeps its ordinary meaning.
//   Ctrl with the wheel (or a pinch) zooms, over the canvas too.
// - A press this soon after the screen on top changed (a screen shown, or closed
//   so that the one below is on top again) was the second tap of a double tap, or
//   a double click, meant for the screen before: it does nothing, wherever it
//   lands, and neither does the rest of that press (its release, its click).
//   Coming from the loading screen arms nothing: nothing could be pressed before.
//   A press on the answer's message, which covers the top bar for a moment,
//   never reaches the top bar's buttons beneath it.
//
// No other part of the page listens to keys or presses on the window: a part that
// wants to see them asks here (watch, onPlayerInput, onBlur).
import { FRAMES_PER_SECOND, PRESS_GUARD_FRAMES } from '../game_constants.js';

export const PRESS_GUARD_MS = PRESS_GUARD_FRAMES * 1000 / FRAMES_PER_SECOND;

// The keys the game plays with, by the key's place on the keyboard (a Korean
// layout gives ㅑ and ㄴ for I and S), and the page's own: Tab among its buttons,
// the page keys scrolling the guide and the record.
const GAME_KEYS = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Space', 'Enter',
  'NumpadEnter', 'Escape', 'KeyI', 'KeyS']);
const GAME_KEY_NAMES = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', ' ', 'Enter',
  'Escape', 'Esc', 'i', 'I', 's', 'S']);
const PAGE_KEYS = new Set(['Tab', 'PageUp', 'PageDown', 'Home', 'End']);

// Whether a key event is one for the game or the page; any other is the browser's.
export function isPlayKey(event) {
  if (event.ctrlKey || event.altKey || event.metaKey) return false;
  if (PAGE_KEYS.has(event.key)) return true;
  // Some engines give no code for synthetic or on-screen keyboards' events.
  return event.code ? GAME_KEYS.has(event.code) : GAME_KEY_NAMES.has(event.key);
}

// The keys that press: a button's Space and Return, and Escape, which leaves.
function isPressKey(event) {
  return event.key === ' ' || event.key === 'Enter' || event.key === 'Escape' || event.key === 'Esc';
}

const DOWNS = ['pointerdown', 'mousedown', 'touchstart'];
const UPS = ['pointerup', 'mouseup', 'touchend', 'click', 'dblclick', 'contextmenu'];

// now() the clock (milliseconds); guardMs how long after a change presses wait.
export function createRouter({ now = () => performance.now(), guardMs = PRESS_GUARD_MS } = {}) {
  // Top first: { name, isOpen(), screen()?, keydown/keypress/keyup(event)? }.
  const layers = [];
  let top = null;          // the screen on top, as a key
  let changedAt = -Infinity;
  let armed = false;       // set once a screen has been on top that could be pressed
  let pressRefused = false;
  const changeHeard = [];
  const watchers = { pointerdown: [], pointermove: [] };  // hear every such event first
  const inputHeard = [];  // hear each key and press let through to the page
  const blurHeard = [];

  function topLayer() {
    for (const layer of layers) if (layer.isOpen()) return layer;
    return null;
  }

  // Reads which screen is on top; a different one starts the guard.
  function sync() {
    const layer = topLayer();
    const key = layer ? layer.name + '\u0000' + (layer.screen ? layer.screen() : '') : '';
    if (key === top) return;
    const from = top;
    top = key;

    const pressable = !!layer && (typeof layer.pressable === 'function' ? layer.pressable() : layer.pressable !== false);
    if (armed && from !== null) changedAt = now();
    armed = pressable;
    for (const fn of changeHeard) fn();
  }

  function tooSoon() {
    return now() - changedAt < guardMs;
  }

  function refuse(event) {
    event.stopImmediatePropagation();
    if (event.cancelable) event.preventDefault();
  }

  // A point on the answer's message (or any cover a layer names) is its own, not the
  // buttons' beneath it.
  let covers = () => [];
  function onCover(event) {
    const point = event.changedTouches && event.changedTouches[0] ? event.changedTouches[0] : event;
    if (typeof point.clientX !== 'number') return false;
    return covers().some((el) => {
      if (!el || el.hidden || el.contains(event.target)) return false;
      const r = el.getBoundingClientRect();
      return r.width > 0 && point.clientX >= r.left && point.clientX < r.right &&
        point.clientY >= r.top && point.clientY < r.bottom;
    });
  }

  function onDown(event) {
    if (event.type === 'pointerdown') for (const fn of watchers.pointerdown) fn(event);
    sync();
    if (tooSoon() || onCover(event)) {
      pressRefused = true;
      refuse(event);
      return;
    }
    pressRefused = false;
    if (event.type === 'pointerdown') for (const fn of inputHeard) fn(event);
  }

  function onUp(event) {
    if (event.type === 'click' || event.type === 'dblclick') sync();
    if (pressRefused || ((event.type === 'click' || event.type === 'dblclick') && (tooSoon() || onCover(event)))) {
      if (event.type === 'click') pressRefused = false;
      refuse(event);
    }
  }

  const heldKeys = {};  // the keys whose keydown was refused, to their release
  const takenBy = {};   // the layer that took a key's keydown hears its keypress and keyup

  function onKey(event) {
    if (!isPlayKey(event)) {
      // The browser's key: no handler of the page or the game sees it.
      if (event.type === 'keyup') delete heldKeys[event.code || event.key];
      event.stopImmediatePropagation();
      return;
    }
    const id = event.code || event.key;
    if (event.type === 'keydown') {
      sync();
      if (isPressKey(event) && !event.repeat && tooSoon()) {
        heldKeys[id] = true;
        refuse(event);
        return;
      }
      if (heldKeys[id]) {
        refuse(event);
        return;
      }
    } else if (heldKeys[id]) {
      if (event.type === 'keyup') delete heldKeys[id];
      refuse(event);
      return;
    }
    const owner = event.type === 'keydown' ? null : takenBy[id];
    if (event.type === 'keyup') delete takenBy[id];
    if (owner) {
      if (owner[event.type]) owner[event.type](event);
      return;
    }
    for (const layer of layers) {
      if (!layer.isOpen()) continue;
      const handle = layer[event.type];
      if ((handle && handle(event) !== false) || layer.modal) {
        if (event.type === 'keydown') {
          takenBy[id] = layer;
          if (!layer.keepsInput) for (const fn of inputHeard) fn(event);
        }
        return;
      }
    }
    if (event.type === 'keydown') for (const fn of inputHeard) fn(event);
  }

  let listening = false;
  function listen() {
    if (listening) return;
    listening = true;
    const options = { capture: true, passive: false };
    for (const type of DOWNS) window.addEventListener(type, onDown, options);
    for (const type of UPS) window.addEventListener(type, onUp, options);
    for (const type of ['keydown', 'keypress', 'keyup']) window.addEventListener(type, onKey, true);
    window.addEventListener('pointermove', (event) => {
      for (const fn of watchers.pointermove) fn(event);
    }, true);
    // Ctrl with the wheel zooms the page: the canvas's handler would cancel it.
    window.addEventListener('wheel', (event) => {
      if (event.ctrlKey || event.metaKey) event.stopImmediatePropagation();
    }, { capture: true, passive: true });
    window.addEventListener('blur', () => {
      for (const id of Object.keys(heldKeys)) delete heldKeys[id];
      for (const id of Object.keys(takenBy)) delete takenBy[id];
      for (const fn of blurHeard) fn();
    });
    // A screen shown or closed by the page's own code or by the game's state.
    if (typeof MutationObserver === 'function') {
      new MutationObserver(sync).observe(document.body, {
        subtree: true, childList: true, attributes: true, attributeFilter: ['hidden', 'class'],
      });
    }
    sync();
  }

  return {
    // Layers are added top first. A layer's key handlers return false to let the
    // layer below hear the key; a `modal` layer lets none through; the keys a
    // `keepsInput` layer takes are not told to onPlayerInput's parts.
    addLayer(layer) { layers.push(layer); sync(); },
    // fn(event) hears every pointerdown or pointermove (`type`) before the router
    // decides on it, a refused press too.
    watch(type, fn) { watchers[type].push(fn); },
    // fn(event) hears each keydown of the game's and the page's keys and each
    // pointerdown that the router let through.
    onPlayerInput(fn) { inputHeard.push(fn); },
    // fn() hears the window losing the focus: no key is held any more.
    onBlur(fn) { blurHeard.push(fn); },
    setCovers(fn) { covers = fn; },
    // fn() hears every change of the screen on top.
    onChange(fn) { changeHeard.push(fn); },
    sync,
    tooSoon() { sync(); return tooSoon(); },
    // The next change of the screen on top comes with no press (the page shown
    // again from the back-forward cache): it holds nothing back.
    disarm() { armed = false; },
    listen,
  };
}
