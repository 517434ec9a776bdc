// SPDX-License-Identifier: Apache-2.0
// Korean words that a line break cuts in two, as the player sees the page: each
// word of each text node measured with a Range. Shared by the tests of the game's
// page and of the caregivers' report.

// Every word of every text the player can see, that lies on more than one line:
// "word (in #id)". A text in an element out of sight (hidden, invisible, or
// clipped for screen readers only) is not looked at.
export function brokenWords(page) {
  return page.evaluate(() => {
    const seen = (el) => {
      for (let e = el; e; e = e.parentElement) {
        if (e.hidden || e.classList.contains('visually-hidden')) return false;
        const style = getComputedStyle(e);
        if (style.display === 'none' || style.visibility === 'hidden') return false;
      }
      return el.getClientRects().length > 0;
    };
    const found = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    const range = document.createRange();
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const el = node.parentElement;
      if (!el || ['SCRIPT', 'STYLE', 'NOSCRIPT'].includes(el.tagName) || !seen(el)) continue;
      for (const m of node.data.matchAll(/\S+/g)) {
        range.setStart(node, m.index);
        range.setEnd(node, m.index + m[0].length);
        const rects = [...range.getClientRects()].filter((r) => r.width > 0.5 && r.height > 0.5);
        if (rects.length < 2) continue;
        const tops = rects.map((r) => r.top);
        const lowest = Math.min(...rects.map((r) => r.height));
        // The last resort: a long word (a file name) wider than its whole line.
        let block = el;
        while (block.parentElement && getComputedStyle(block).display.startsWith('inline') &&
               getComputedStyle(block).display !== 'inline-block') block = block.parentElement;
        const style = getComputedStyle(block);
        const line = block.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
        const wide = rects.reduce((sum, r) => sum + r.width, 0);
        const overLong = [...m[0]].length > 8 && wide > line - 1;
        if (!overLong && Math.max(...tops) - Math.min(...tops) > lowest / 2) {
          const owner = el.closest('[id]');
          found.push(`${m[0]} (in #${owner ? owner.id : el.tagName})`);
        }
      }
    }
    return found;
  });
}
