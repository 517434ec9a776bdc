// SPDX-License-Identifier: Apache-2.0
// A file handed to the browser as a download: the practice log's CSV and the
// caregivers' report page. The link lives only for its click; the address of the
// bytes a minute longer, as a slow browser may still be reading them.
const KEEP_URL_MS = 60000;

export function downloadFile(bytes, name, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.hidden = true;
  document.body.appendChild(link);
  link.click();
  document.body.removeChild(link);
  window.setTimeout(() => { URL.revokeObjectURL(url); }, KEEP_URL_MS);
}
