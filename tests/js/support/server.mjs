// Starts a real tarvela-server for a node:test suite and stops it again.
//
//   import { startServer } from '../support/server.mjs';
//   const server = await startServer({ confirmEmail: true, masterEmail: 'dono@x.com' });
//   const supabase = server.client();          // @supabase/supabase-js client, no stored session
//   ...
//   await server.stop();
//
// Each server has its own temporary data folder (own PostgreSQL cluster) and a free loopback
// port, so suites run in parallel. The program is $TARVELA_SERVER (CTest sets it).
import { spawn } from 'node:child_process';
import { mkdtemp, rm, chmod, readdir, readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { createClient } from '@supabase/supabase-js';

export function serverProgram() {
  const program = process.env.TARVELA_SERVER;
  if (!program) throw new Error('TARVELA_SERVER is not set (path of the tarvela-server program)');
  return program;
}

export async function startServer({ confirmEmail = false, masterEmail = '', args = [], dataDir = null } = {}) {
  let root = null;
  if (!dataDir) {
    root = await mkdtemp(join(tmpdir(), 'tarvela-js-'));
    // As root the cluster runs as an unprivileged account that must pass through this folder.
    await chmod(root, 0o711);
    dataDir = join(root, 'data');
  }
  const argv = ['--data-dir', dataDir, '--port', '0', ...args];
  if (confirmEmail) argv.push('--confirm-email');
  if (masterEmail) argv.push('--master-email', masterEmail);

  const child = spawn(serverProgram(), argv, { stdio: ['ignore', 'pipe', 'pipe'] });
  let log = '';
  child.stderr.on('data', (d) => { log += d.toString(); });
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));

  const info = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`tarvela-server did not start in 90 s\n${log}`)), 90_000);
    const lines = createInterface({ input: child.stdout });
    lines.once('line', (line) => {
      clearTimeout(timer);
      try { resolve(JSON.parse(line)); } catch (e) { reject(new Error(`unexpected line: ${line}`)); }
    });
    exited.then(({ code, signal }) => {
      clearTimeout(timer);
      reject(new Error(`tarvela-server exited (${code ?? signal}) while starting:\n${log}`));
    });
  });

  let stopped = false;
  const server = {
    ...info,
    url: info.supabaseUrl,
    anonKey: info.supabaseAnonKey,
    dataDir,
    outboxDir: join(dataDir, 'outbox'),
    process: child,
    log: () => log,
    exited,
    // A supabase-js client that keeps its session in memory only.
    client(options = {}) {
      return createClient(info.supabaseUrl, info.supabaseAnonKey, {
        auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
        ...options,
      });
    },
    // Plain fetch to the server with the apikey header unless `headers` says otherwise.
    fetch(path, init = {}) {
      const headers = { apikey: info.supabaseAnonKey, ...(init.headers ?? {}) };
      return fetch(info.supabaseUrl + path, { ...init, headers });
    },
    // The e-mails in the outbox, oldest first: [{ file, to, subject, text }].
    async outbox() {
      let names = [];
      try { names = (await readdir(join(dataDir, 'outbox'))).filter((n) => n.endsWith('.eml')).sort(); } catch { return []; }
      const mails = [];
      for (const file of names) {
        const raw = await readFile(join(dataDir, 'outbox', file), 'utf8');
        const [head, ...body] = raw.split(/\r?\n\r?\n/);
        const header = (name) => (head.match(new RegExp(`^${name}: (.*)$`, 'mi')) ?? [])[1] ?? '';
        mails.push({ file, to: header('To'), subject: header('Subject'), text: body.join('\n\n') });
      }
      return mails;
    },
    async stop({ keepData = false } = {}) {
      if (!stopped) {
        stopped = true;
        if (child.exitCode === null && child.signalCode === null) {
          child.kill('SIGTERM');
          const timer = setTimeout(() => child.kill('SIGKILL'), 15_000);
          await exited;
          clearTimeout(timer);
        }
      }
      if (root && !keepData) await rm(root, { recursive: true, force: true });
    },
  };
  return server;
}
