// SPDX-License-Identifier: Apache-2.0
// Reading the values of the game's state object, which may be missing or of
// another type than expected: never an exception, always a usable value.

export function text(value) {
  if (value === undefined || value === null) return '';
  return String(value);
}

export function lines(value) {
  return Array.isArray(value) ? value.map(text) : [];
}

export function number(value, fallback) {
  return typeof value === 'number' && isFinite(value) ? value : fallback;
}
