// The research document that the guide points to ships beside the page, and the
// menu links to it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startBrowser, openGame, waitForScreen } from './harness.mjs';

let env;
before(async () => { env = await startBrowser(); });
after(async () => { if (env) await env.close(); });

test('the menu links to the research document, which the site serves as text', { timeout: 60000 }, async () => {
  const game = await openGame(env);
  try {
    await waitForScreen(game.page, 'the menu', (s) => s.menu);
    const href = await game.page.getAttribute('#menu-doc', 'href');
    const response = await game.page.request.get(new URL(href, env.baseUrl).href);
    assert.equal(response.status(), 200);
    assert.match(response.headers()['content-type'], /^text\/plain; charset=utf-8/);
    const text = await response.text();
    assert.ok(text.startsWith('# 보람솔이 참고한 연구'), 'the document in Korean, as written');
    assert.deepEqual(game.problems, []);
  } finally {
    await game.close();
  }
});
