// SPDX-License-Identifier: Apache-2.0
// Fitting the game's 1440 × 900 picture into the window, or choosing the page's
// own layout (the small-screen and upright-tablet play, large type, more
// contrast), and telling the game where the canvas lies
// (window.__pellamCanvasMetrics: {left, top, width, height, clientX, clientY,
// viewportWidth, viewportHeight} in client coordinates, used to map touches onto
// the 1440 × 900 screen).
import { GAME_HEIGHT, GAME_WIDTH } from '../game_constants.js';
import { page } from './elements.js';

// Under this scale the picture's endings would be set in under about 24 px type
// (49 px at 1440 × 900) and their buttons be under 44 px high: the page then lays
// the game out for the small screen itself.
const COMPACT_BELOW_SCALE = 0.5;

// Upright: clearly taller than wide (a tablet's 3:4 is 1.33); a window about as
// high as wide keeps the picture, letterboxed.
const UPRIGHT_RATIO = 1.2;

// When the player's system asks for more contrast or its own colours: the
// endings' borders and the ring on the canvas are the game's palette, while the
// page can draw its own endings in the colours asked for.
const CONTRAST_QUERIES = ['(prefers-contrast: more)', '(forced-colors: active)'];

function mediaMatches(query) {
  try {
    return !!window.matchMedia && window.matchMedia(query).matches;
  } catch (e) {
    return false;
  }
}

function viewportSize() {
  const root = document.documentElement;
  return {
    width: root.clientWidth || window.innerWidth || GAME_WIDTH,
    height: root.clientHeight || window.innerHeight || GAME_HEIGHT,
  };
}

// The browser's own font size (16 px unless the player chose larger type): the
// page's layout sets its type in rem, so it follows that choice. It is read from
// an element of the default size ('medium'), since the page may set the root's
// own size (contrast.css).
function newFontProbe() {
  const probe = document.createElement('span');
  probe.setAttribute('aria-hidden', 'true');
  probe.style.cssText = 'position:absolute;visibility:hidden;font-size:medium';
  return probe;
}

function playerFontScale(probe) {
  let size = 16;
  try {
    size = parseFloat(window.getComputedStyle(probe).fontSize) || 16;
  } catch (e) {
    // The default size, then.
  }
  return Math.max(1, size / 16);
}

// The picture fits unless the screen is small; or held upright (a tablet gets its
// height for large endings instead of a shrunken picture in its middle); or the
// picture's endings would come out smaller than the player's chosen type asks
// for. The page's own layout is shown where it does not, and for more contrast.
function pictureFits(view, scale, fontProbe) {
  if (view.height >= UPRIGHT_RATIO * view.width) return false;
  return scale >= COMPACT_BELOW_SCALE * playerFontScale(fontProbe);
}

function contrastAsked() {
  return CONTRAST_QUERIES.some(mediaMatches);
}

// layout the page's layout (layout.js), which sizes the stage for the layout
// chosen; relayout(compactChanged) draws the page again in it.
export function createFit({ layout, relayout }) {
  const root = document.documentElement;
  const canvas = page.canvas;
  const pointer = { x: undefined, y: undefined };
  const fontProbe = newFontProbe();
  layout.mount(fontProbe);
  let compact = false;

  function updateMetrics() {
    const box = canvas.getBoundingClientRect();
    const view = viewportSize();
    const metrics = {
      left: box.left,
      top: box.top,
      width: box.width,
      height: box.height,
      viewportWidth: view.width,
      viewportHeight: view.height,
    };
    if (typeof pointer.x === 'number') {
      metrics.clientX = pointer.x;
      metrics.clientY = pointer.y;
    }
    window.__pellamCanvasMetrics = metrics;
  }

  function fit() {
    const view = viewportSize();
    let scale = Math.min(view.width / GAME_WIDTH, view.height / GAME_HEIGHT);
    if (!(scale > 0)) scale = 1;
    const wasCompact = compact;
    const fits = pictureFits(view, scale, fontProbe);
    compact = !fits || contrastAsked();
    root.classList.toggle('compact', compact);
    // The page's layout in place of a picture that would have fitted (for more
    // contrast): its type grows with the window as the picture's would have, so
    // that no text comes out smaller than the picture shows it.
    root.classList.toggle('contrast-page', compact && fits);
    if (compact && fits) root.style.setProperty('--picture-scale', String(scale));
    else root.style.removeProperty('--picture-scale');
    root.classList.toggle('compact-wide', compact && view.width > view.height);
    layout.sizeStage(compact, view, scale);
    relayout(compact !== wasCompact);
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
      screenY: event.screenY,
    }));
  }

  // router: the pointer's moves and presses come from it (router.js).
  function listen(router) {
    for (const query of CONTRAST_QUERIES) {
      try {
        const list = window.matchMedia && window.matchMedia(query);
        if (list && typeof list.addEventListener === 'function') list.addEventListener('change', () => fit());
      } catch (e) {
        // Noticed at the next resize instead.
      }
    }
    window.addEventListener('resize', () => fit());
    window.addEventListener('orientationchange', () => fit());
    window.addEventListener('scroll', updateMetrics, true);
    router.watch('pointermove', notePointer);
    router.watch('pointerdown', (event) => {
      notePointer(event);
      syncMouseBeforePress(event);
    });
    if (window.visualViewport) window.visualViewport.addEventListener('resize', () => fit());
    if (window.ResizeObserver) new ResizeObserver(updateMetrics).observe(canvas);
  }

  return { fit, listen, compact: () => compact };
}
