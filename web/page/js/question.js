// SPDX-License-Identifier: Apache-2.0
// The question's life on the page: a new question (or a new waiting message) is
// noticed here, and the parts that follow it are told: the press guard starts
// again, a reading stops or starts, the page's own endings are drawn, and the cue
// for endings below the first screen looks again.
import { answer_key, question_key, question_of } from './blocks.js';
import { createMoreBelow } from './more_below.js';

// layout places the answer's message (layout.js).
export function createQuestion({ play, readAloud, pressGuard, layout }) {
  const moreBelow = createMoreBelow({ shown: play.isShown, layout });
  let shownQuestionKey = '';
  let shownAnswerKey = '';

  function render(state) {
    const question = question_of(state);
    const key = question_key(state, question);
    const isNew = key !== shownQuestionKey;
    if (isNew) {
      shownQuestionKey = key;
      play.newQuestion();
      readAloud.stop();
      if (key !== '') pressGuard.questionShown();
    }
    play.render(state, question);
    readAloud.render(state, question);
    layout.placeToast();
    play.focus(isNew && key !== '');
    if (isNew && key !== '') readAloud.readNew(question);
    const answerKey = answer_key(state);
    const answerIsNew = answerKey !== shownAnswerKey;
    if (answerIsNew) {
      shownAnswerKey = answerKey;
      if (answerKey !== '') readAloud.readNew(question, state);
    }
    // "다음" of a waiting message may lie below the screen as well.
    if (isNew || (answerIsNew && answerKey !== '')) moreBelow.newQuestion();
    else moreBelow.update();
  }

  return { render };
}
