// What the live-change suites share: a server with an administrator (the master) and a
// collaborator, tokens signed with the server's own secret, SQL straight to its cluster, and
// supabase-js subscribers that record what reaches them.
import { spawnSync } from 'node:child_process';
import { createHmac, randomUUID } from 'node:crypto';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { createClient } from '@supabase/supabase-js';
import { startServer } from '../support/server.mjs';

export const MASTER = 'dono@tarvela.test';

// Runs SQL as the cluster's owner and returns the rows of the last statement, split by '|'.
export function sql(server, text) {
  const r = spawnSync('psql', [
    `host=${join(server.dataDir, 'pg', 'run')} port=5432 user=postgres dbname=postgres`,
    '-X', '-q', '-A', '-t', '-v', 'ON_ERROR_STOP=1', '-c', text,
  ], { encoding: 'utf8', maxBuffer: 64 << 20 });
  if (r.status !== 0) throw new Error(`psql failed: ${r.stderr}`);
  return r.stdout.split('\n').filter((l) => l !== '').map((l) => l.split('|'));
}

const b64url = (v) => Buffer.from(typeof v === 'string' ? v : JSON.stringify(v)).toString('base64url');

export async function signer(server) {
  const secret = (await readFile(join(server.dataDir, 'jwt-secret'), 'utf8')).trim();
  return (claims) => {
    const input = `${b64url({ alg: 'HS256', typ: 'JWT' })}.${b64url(claims)}`;
    return `${input}.${createHmac('sha256', secret).update(input).digest('base64url')}`;
  };
}

// An account (its profile is made by the database) and an access token for it.
export function userToken(server, sign, email, { expiresIn = 3600 } = {}) {
  const id = randomUUID();
  sql(server, `insert into auth.users (id, email, aud, role, created_at) values ('${id}', '${email}', 'authenticated', 'authenticated', now())`);
  const token = sign({ sub: id, email, role: 'authenticated', aud: 'authenticated',
                       exp: Math.floor(Date.now() / 1000) + expiresIn });
  return { id, token };
}

export async function startWithUsers(options = {}) {
  const server = await startServer({ masterEmail: MASTER, ...options });
  const sign = await signer(server);
  return { server, sign };
}

// Node 20's WebSocket fires no close event when a connection attempt fails (browsers and
// Node 22 do), and the client reconnects only on close: this one adds the missing event.
class ClosingWebSocket extends WebSocket {
  constructor(url, protocols) {
    super(url, protocols);
    let opened = false;
    this.addEventListener('open', () => { opened = true; });
    this.addEventListener('error', () => {
      if (!opened) setTimeout(() => this.onclose?.({ code: 1006, reason: '', wasClean: false }), 0);
    });
  }
}

// A supabase-js client speaking protocol 1.0.0 with `token` as its access token.
export function clientFor(server, token) {
  return createClient(server.url, server.anonKey, {
    accessToken: async () => token,
    realtime: { vsn: '1.0.0', transport: ClosingWebSocket },
  });
}

// Subscribes a channel with postgres_changes bindings and records every change it gets,
// with the time it came (receivedAt, milliseconds since the epoch, sub-millisecond).
// `subscribed` resolves once the server confirmed the join.
export function subscribe(client, name, bindings) {
  const received = [];
  const statuses = [];
  const waiters = [];
  let channel = client.channel(name);
  for (const b of bindings) {
    channel = channel.on('postgres_changes', { event: '*', schema: 'public', ...b }, (payload) => {
      received.push({ ...payload, receivedAt: performance.timeOrigin + performance.now() });
      for (const w of [...waiters]) w();
    });
  }
  // The token is fetched first, so the join itself carries it (as once a session exists).
  const subscribed = client.realtime.setAuth().then(() => new Promise((resolve, reject) => {
    channel.subscribe((status, err) => {
      statuses.push(status);
      for (const w of [...waiters]) w();
      if (status === 'SUBSCRIBED') resolve();
      else if (statuses.filter((s) => s === 'SUBSCRIBED').length === 0 && status !== 'CLOSED') reject(err ?? new Error(status));
    });
  }));
  // Waits until `predicate()` holds, re-checking on every change and status.
  const until = (predicate, what = 'condition', ms = 15_000) => new Promise((resolve, reject) => {
    if (predicate()) return resolve();
    const timer = setTimeout(() => {
      waiters.splice(waiters.indexOf(check), 1);
      reject(new Error(`timed out waiting for ${what}; got ${JSON.stringify(received.map(summary))} statuses ${statuses}`));
    }, ms);
    const check = () => {
      if (predicate()) { clearTimeout(timer); waiters.splice(waiters.indexOf(check), 1); resolve(); }
    };
    waiters.push(check);
  });
  return { channel, received, statuses, subscribed, until };
}

// A change in a form easy to compare: "TYPE table key".
export function summary(p) {
  const row = p.eventType === 'DELETE' ? p.old : p.new;
  return `${p.eventType} ${p.table} ${row.descricao ?? row.nome ?? row.id}`;
}
