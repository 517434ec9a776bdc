// SPDX-License-Identifier: Apache-2.0
// The keyboard's focus within a box of the page (a dialog, the practice log's
// view): Tab goes round its buttons and never leaves it.

export function isActivationKey(event) {
  return event.key === ' ' || event.key === 'Enter';
}

function focusables(box) {
  return Array.prototype.filter.call(
    box.querySelectorAll('button, [tabindex="0"]'),
    (el) => !el.hidden && el.offsetParent !== null);
}

export function keepTabIn(box, event) {
  const items = focusables(box);
  if (!items.length) {
    event.preventDefault();
    return;
  }
  const first = items[0];
  const last = items[items.length - 1];
  const inside = box.contains(document.activeElement);
  if (event.shiftKey && (!inside || document.activeElement === first)) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && (!inside || document.activeElement === last)) {
    event.preventDefault();
    first.focus();
  }
}
