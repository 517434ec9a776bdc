// The question's life on the page: a new question (or a new waiting message) is
// noticed here, and the parts that follow it are told: the press guard starts
// again, a reading stops or starts, the page's own endings are drawn.
import { answer_key, question_key, question_of } from './blocks.js';

export function createQuestion({ play, readAloud, pressGuard }) {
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
    play.placeToast();
    play.focus(isNew && key !== '');
    if (isNew && key !== '') readAloud.readNew(question);
    const answerKey = answer_key(state);
    if (answerKey !== shownAnswerKey) {
      shownAnswerKey = answerKey;
      if (answerKey !== '') readAloud.readNew(question, state);
    }
  }

  return { render };
}
