// SPDX-License-Identifier: Apache-2.0
// The research document as a page of the site: made from RESEARCH_BASIS.md at build
// time, in the page's palette and large type, with a way back to the game; the
// Markdown itself still ships beside it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startBrowser, openGame, waitForScreen, screenshot, accessibilityViolations, REPO } from './harness.mjs';

let env;
before(async () => { env = await startBrowser(); });
after(async () => { if (env) await env.close(); });

test('the menu\'s link opens the research page, which leads back to the game', { timeout: 90000 }, async () => {
  for (const viewport of [{ width: 360, height: 640 }, { width: 1366, height: 768 }]) {
    const game = await openGame(env, { viewport, hasTouch: viewport.width < 700 });
    const { page } = game;
    try {
      await waitForScreen(page, 'the menu', (s) => s.menu);
      const link = page.locator('#menu-doc');
      assert.equal(await link.getAttribute('href'), 'research.html');
      assert.equal(await link.getAttribute('target'), null, 'the page opens in the same tab, with its way back');
      const box = await link.boundingBox();
      assert.ok(box.height >= 48, `the link is ${box.height} px high at ${viewport.width} x ${viewport.height}`);

      const response = await page.request.get(new URL('research.html', env.baseUrl).href);
      assert.equal(response.status(), 200);
      assert.match(response.headers()['content-type'], /^text\/html/);
      const html = await response.text();
      assert.doesNotMatch(html, /<script|\sstyle=|\son[a-z]+=/i, 'no inline script or style');

      if (viewport.width < 700) await link.tap();
      else await link.click();
      await page.waitForURL(/research\.html$/);
      assert.equal(await page.locator('h1').textContent(), '보람솔이 참고한 연구');
      assert.equal(await page.title(), '보람솔이 참고한 연구 · 보람솔');
      // The text as the document has it: its tildes ("1~10단계") are tildes, not
      // the edges of struck-through text.
      const source = fs.readFileSync(path.join(REPO, 'RESEARCH_BASIS.md'), 'utf8');
      const shownText = await page.locator('main').innerText();
      assert.equal(await page.locator('del, s').count(), 0, 'nothing struck through');
      assert.equal((shownText.match(/~/g) || []).length, (source.match(/~/g) || []).length, 'every tilde shows');
      for (const phrase of source.match(/[^\s`*]*~[^\s`*]*/g)) {
        assert.ok(shownText.includes(phrase.replace(/[.,)]+$/, '')), `"${phrase}" shows as written`);
      }
      // The practice log's columns come through as a table.
      assert.equal(await page.locator('table th').first().textContent(), '칸 이름');
      assert.ok(await page.locator('table td code', { hasText: 'duration_seconds' }).count() === 1);
      // Large type in the page's colours, and no sideways scrolling.
      const look = await page.evaluate(() => {
        const p = document.querySelector('.doc p');
        const style = getComputedStyle(p);
        return {
          fontSize: parseFloat(style.fontSize),
          color: style.color,
          background: getComputedStyle(document.documentElement).backgroundColor,
          overflow: document.documentElement.scrollWidth - document.documentElement.clientWidth,
        };
      });
      assert.ok(look.fontSize >= 22, `body text ${look.fontSize} px`);
      assert.equal(look.color, 'rgb(54, 50, 44)');
      assert.equal(look.background, 'rgb(252, 248, 240)');
      assert.ok(look.overflow <= 0, `the page scrolls sideways by ${look.overflow} px`);
      const back = page.locator('header .back');
      assert.ok((await back.boundingBox()).height >= 48);
      await screenshot(page, `research-${viewport.width}x${viewport.height}`);
      assert.deepEqual(await accessibilityViolations(page), []);

      await back.click();
      await waitForScreen(page, 'the game\'s menu again', (s) => s.menu);

      // The Markdown still ships beside the page.
      const markdown = await page.request.get(new URL('RESEARCH_BASIS.md', env.baseUrl).href);
      assert.equal(markdown.status(), 200);
      assert.ok((await markdown.text()).startsWith('# 보람솔이 참고한 연구'));
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  }
});
