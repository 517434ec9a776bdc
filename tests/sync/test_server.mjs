// SPDX-License-Identifier: Apache-2.0
// A CouchDB-speaking test server (npm pouchdb-server) on the loopback, on a free
// port, its store in a folder of its own that outlives a restart; and a small
// client of its HTTP API.
//
// Once it has an admin, pouchdb-server 4.2.0 ends when a request that is not the
// admin's tries to create a database (PUT /name): create databases as the admin only.

import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { designDocument, DESIGN_ID, DEVICE_ROLE } from '../../web/sync/design.js';

const here = dirname(fileURLToPath(import.meta.url));
const serverBin = join(here, 'node_modules', 'pouchdb-server', 'bin', 'pouchdb-server');

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export class TestServer {
  static async create() {
    const server = new TestServer(await mkdtemp(join(tmpdir(), 'boramsol-sync-')));
    await server.start();
    return server;
  }

  constructor(folder) {
    this.folder = folder;
    this.child = null;
    this.url = null;
    this.output = '';
  }

  async start() {
    const port = await freePort();
    this.url = `http://127.0.0.1:${port}`;
    this.output = '';
    const child = spawn(process.execPath, [serverBin, '--port', String(port), '--host', '127.0.0.1',
      '--dir', this.folder, '--config', join(this.folder, 'config.json'), '--no-stdout-logs'],
    { cwd: this.folder, stdio: ['ignore', 'pipe', 'pipe'] });
    this.child = child;
    child.stdout.on('data', (d) => { this.output += d; });
    child.stderr.on('data', (d) => { this.output += d; });
    this.exited = new Promise((resolve) => child.on('exit', resolve));
    const until = Date.now() + 20000;
    while (Date.now() < until) {
      if (child.exitCode !== null) throw new Error(`the test server ended at start:\n${this.output}`);
      try {
        const reply = await fetch(`${this.url}/`);
        if (reply.ok) return;
      } catch {
        // not listening yet
      }
      await sleep(100);
    }
    throw new Error(`the test server did not answer within 20 s:\n${this.output}`);
  }

  async stop() {
    if (!this.child) return;
    const child = this.child;
    this.child = null;
    if (child.exitCode === null) {
      child.kill('SIGTERM');
      const ended = await Promise.race([this.exited.then(() => true), sleep(5000).then(() => false)]);
      if (!ended) {
        child.kill('SIGKILL');
        await this.exited;
      }
    }
  }

  async restart() {
    await this.stop();
    await this.start();
  }

  async remove() {
    await this.stop();
    await rm(this.folder, { recursive: true, force: true });
  }

  // The answer to one request: { status, body } with the body read as JSON.
  async request(method, path, { user, body } = {}) {
    const headers = { Accept: 'application/json' };
    if (user) headers.Authorization = `Basic ${Buffer.from(`${user.name}:${user.password}`).toString('base64')}`;
    if (body !== undefined) headers['Content-Type'] = 'application/json';
    const reply = await fetch(`${this.url}${path}`, {
      method, headers, body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await reply.text();
    let parsed;
    try {
      parsed = JSON.parse(text);
    } catch {
      throw new Error(`${method} ${path}: ${reply.status}, not JSON: ${text.slice(0, 200)}\n${this.output}`);
    }
    return { status: reply.status, body: parsed };
  }

  // The family's database as docs/sync.md sets it up: made by the admin, open to the
  // device accounts alone, with the design document. Throws on any step refused.
  async setUpFamilyDatabase(db, admin) {
    const steps = [
      ['PUT', db, undefined, 201],
      ['PUT', `${db}/_security`,
        { admins: { names: [], roles: [] }, members: { names: [], roles: [DEVICE_ROLE] } }, 200],
      ['PUT', `${db}/${DESIGN_ID}`, designDocument(), 201],
    ];
    for (const [method, path, body, status] of steps) {
      const r = await this.request(method, path, { user: admin, body });
      if (r.status !== status) throw new Error(`${method} ${path}: ${r.status} ${JSON.stringify(r.body)}`);
    }
  }
}
