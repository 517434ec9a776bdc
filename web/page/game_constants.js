// Made by the build (cmake/GenerateFacts.cmake) from content/game_numbers.json: edit that file, not this one.
// Frames a second.
export const FRAMES_PER_SECOND = 60;
// frames: 0.4 seconds. A press (Space, Return, a click, a tap, a dialog button of the
// page) that comes this soon after a question, a level's summary, the game's end or the
// guide first shows does nothing: it was meant for the screen before. The two presses of
// a double tap or a double click come 150 to 350 ms apart, so 0.4 s catches the second
// of them. A player who reads the new screen before answering, however quick, takes well
// over a second, so she never meets the guard.
export const PRESS_GUARD_FRAMES = 24;
// The picture the game draws where no desktop says otherwise, and always in the browser,
// in its own pixels.
export const GAME_WIDTH = 1440;
export const GAME_HEIGHT = 900;
// The top bar's centre line drops to the smaller type when it is wider than the screen
// less this room, which the side lines keep.
export const TOP_BAR_SIDE_ROOM = 420;
// The state object's content blocks carry no name of their kind: the page knows each
// kind by its padding (web/page/js/blocks.js). An ending on its option button.
export const ENDING_BLOCK_PADDING_X = 14;
export const ENDING_BLOCK_PADDING_Y = 8;
// The tag on an ending after an answer ("천천히 배우기": the right one, hers).
export const MARK_BLOCK_PADDING_X = 8;
export const MARK_BLOCK_PADDING_Y = 4;
// A centred text: the first half of the proverb, the study lines and their hints.
export const TEXT_BLOCK_PADDING_X = 16;
export const TEXT_BLOCK_PADDING_Y = 10;
// The action words the page sends the game, one a frame: the menu's start and guide
// buttons, a level summary's next level and back to the menu, an ending pressed ("answer
// N", N from 1), the gentle way to learn turned on and off, the next button of a message
// that waits, and the stop button once the player has said yes to its question. A
// dialog's record names the words of its buttons.
export const START_ACTION = "start";
export const GUIDE_ACTION = "guide";
export const NEXT_ACTION = "next";
export const MENU_ACTION = "menu";
export const ANSWER_ACTION_PREFIX = "answer ";
export const GENTLE_ON_ACTION = "gentle on";
export const GENTLE_OFF_ACTION = "gentle off";
export const CONTINUE_ACTION = "continue";
export const STOP_ACTION = "stop";
// The widest centre line of the top bar in the larger type, on the game's picture.
export const CENTER_LINE_MAX_WIDTH = GAME_WIDTH - TOP_BAR_SIDE_ROOM;
