// SPDX-License-Identifier: Apache-2.0
// The practice log file as the browser tests see it: its name and header, the
// menu's download, and the wait for the browser's storage to have it.
import fs from 'node:fs';

export const FILE_NAME = 'kelvory_28_boramsol_sessions.csv';
export const HEADER = 'game,status,started_at,ended_at,duration_seconds,language,levels_cleared,' +
  'correct_actions,wrong_actions,hints_used,restarts,score';

// The menu's download: the file's name and text.
export async function download(page) {
  const [file] = await Promise.all([page.waitForEvent('download', { timeout: 10000 }), page.click('#log-download')]);
  const saved = await file.path();
  return { name: file.suggestedFilename(), text: fs.readFileSync(saved, 'latin1') };
}

// Saves to the browser's storage are done (none running, at least `count` finished).
export function storageSaved(page, count) {
  return page.waitForFunction((n) => {
    const s = window.Module && window.Module.boramsolLogStorage;
    return s && s.state === 2 && s.saves >= n && !s.busy;
  }, count, { timeout: 10000 });
}

// Holds a readwrite transaction on the log's database for `ms` (run in a page of the site).
export function holdWrite(ms) {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open('/session_logs', 21);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const tx = db.transaction(['FILE_DATA'], 'readwrite');
      const files = tx.objectStore('FILE_DATA');
      const end = Date.now() + ms;
      const spin = () => { files.get('hold').onsuccess = () => { if (Date.now() < end) spin(); }; };
      spin();
      tx.oncomplete = () => db.close();
      resolve();
    };
  });
}
