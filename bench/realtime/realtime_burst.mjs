// Commit-to-delivery delay of live changes: SUBSCRIBERS supabase-js clients subscribed to
// one table, a burst of CHANGES single-row transactions, every change must reach every
// client. Each row carries the time of its own write (clock_timestamp(), microseconds), taken
// inside the transaction just before its commit, and the delay is the receiving client's
// clock minus that. Run by hand (same machine, one clock):
//
//   TARVELA_SERVER=build/server/tarvela-server node --experimental-websocket bench/realtime/realtime_burst.mjs
//
// Environment: SUBSCRIBERS (200), CHANGES (1000), USERS (distinct signed-in users among the
// subscribers, 1 = all the same user; each distinct user is one visibility check per batch).
import { spawn } from 'node:child_process';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { startServer } from '../../tests/js/support/server.mjs';
import { MASTER, sql, signer, userToken, clientFor, subscribe } from '../../tests/js/realtime/fixture.mjs';

const SUBSCRIBERS = Number(process.env.SUBSCRIBERS ?? 200);
const CHANGES = Number(process.env.CHANGES ?? 1000);
const USERS = Number(process.env.USERS ?? 1);

const server = await startServer({ masterEmail: MASTER });
const sign = await signer(server);
// Every user an administrator, so each sees every row whatever the number of users.
const users = Array.from({ length: USERS }, (_, i) => userToken(server, sign, `bench${i}@tarvela.test`));
sql(server, `update public.perfis set papel = 'admin'`);

const clients = [];
const subs = [];
for (let i = 0; i < SUBSCRIBERS; i++) {
  const client = clientFor(server, users[i % USERS].token);
  clients.push(client);
  subs.push(subscribe(client, `bench${i}`, [{ table: 'eventos', event: 'INSERT' }]));
}
await Promise.all(subs.map((s) => s.subscribed));

// One psql session, one transaction per row.
const script = Array.from({ length: CHANGES }, (_, i) =>
  `insert into public.eventos (nome, local, inicio, termino, observacoes) values ` +
  `('carga ${i}', 'Salão', now(), now() + interval '1 hour', extract(epoch from clock_timestamp())::text);`).join('\n');
const started = performance.now();
await new Promise((resolve, reject) => {
  const p = spawn('psql', [`host=${join(server.dataDir, 'pg', 'run')} port=5432 user=postgres dbname=postgres`,
                           '-X', '-q', '-v', 'ON_ERROR_STOP=1'], { stdio: ['pipe', 'ignore', 'inherit'] });
  p.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`psql exited ${code}`))));
  p.stdin.end(script);
});
const written = performance.now();

const expected = SUBSCRIBERS * CHANGES;
const count = () => subs.reduce((n, s) => n + s.received.length, 0);
const deadline = Date.now() + 120_000;
while (count() < expected && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
const done = performance.now();
// observacoes holds the write time in seconds since the epoch.
const delays = subs.flatMap((s) => s.received.map((p) => p.receivedAt - Number(p.new.observacoes) * 1000));

const sorted = [...delays].sort((a, b) => a - b);
const pct = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]?.toFixed(2);
console.log(JSON.stringify({
  subscribers: SUBSCRIBERS, changes: CHANGES, users: USERS,
  delivered: delays.length, expected, lost: expected - delays.length,
  writeSeconds: ((written - started) / 1000).toFixed(2),
  lastDeliverySeconds: ((done - started) / 1000).toFixed(2),
  p50ms: pct(0.5), p90ms: pct(0.9), p99ms: pct(0.99), maxms: sorted.at(-1)?.toFixed(2),
}));

for (const c of clients) await c.removeAllChannels();
await server.stop();
process.exit(delays.length === expected ? 0 : 1);
