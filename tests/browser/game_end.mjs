// SPDX-License-Identifier: Apache-2.0
// The game's end after 100 questions is a long way to play: once asked, the level
// summary's state is shown as the game's end instead, with its own texts.
export function watchForGameEnd(page) {
  return page.evaluate(() => {
    const ui = window.__pellamGameUi;
    const real = ui.setState;
    let last = null;
    const change = (json) => {
      const state = JSON.parse(json);
      if (window.__asGameEnd && state.modalVisible) {
        Object.assign(state, {
          modalKicker: 'COMPLETE', modalTitle: '모든 단계를 마쳤습니다',
          modalBody: '메인으로 돌아가면 다시 처음부터 시작할 수 있습니다.', modalLines: ['전체 점수 87 / 100'],
          primaryAction: 'menu', primaryLabel: '메인으로', secondaryAction: '', secondaryLabel: '',
        });
      }
      return JSON.stringify(state);
    };
    ui.setState = (json) => { last = json; real(change(json)); };
    window.__showGameEnd = () => { window.__asGameEnd = true; if (last) real(change(last)); };
  });
}

export function showGameEnd(page) {
  return page.evaluate(() => window.__showGameEnd());
}
