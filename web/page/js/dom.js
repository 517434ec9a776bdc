// SPDX-License-Identifier: Apache-2.0
// The small helpers that write texts into the page's elements (elements.js).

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

