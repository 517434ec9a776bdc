// The game's numbers that the page uses too (content/constants.h; the browser
// tests check the copies). Plain data only.

// The game's picture, in its own pixels.
export const GAME_WIDTH = 1440;
export const GAME_HEIGHT = 900;

// How long after a question or a dialog first shows a press on it is taken for
// the second tap of a double tap, in the game's frames.
export const PRESS_GUARD_FRAMES = 24;
export const FRAMES_PER_SECOND = 60;

// The top bar's centre line drops to the smaller size when it is wider than
// this (the game's own top bar at 1440 pixels).
export const CENTER_LINE_MAX_WIDTH = 1020;
