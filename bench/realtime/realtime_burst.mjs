// Commit-to-delivery delay of live changes: SUBSCRIBERS WebSocket clients (protocol 1.0.0,
// each its own connection and channel) subscribed to inserts on one table, a burst of CHANGES
// single-row transactions; every change must reach every client. Each row carries the time
// of its own write (clock_timestamp(), microseconds, taken inside the transaction just before
// it commits), and the delay is the receiving client's clock minus that. The clients only
// stamp and keep each frame while the burst runs and read them afterwards, so the figures are
// the server's and not the JSON parsing of one Node process serving all the clients.
// Run by hand (same machine, one clock):
//
//   TARVELA_SERVER=build/server/tarvela-server node --experimental-websocket bench/realtime/realtime_burst.mjs
//
// Environment: SUBSCRIBERS (200), CHANGES (1000), USERS (distinct signed-in users among the
// subscribers, 1 = all the same user; each distinct user is one visibility check per batch).
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { startServer } from '../../tests/js/support/server.mjs';
import { MASTER, sql, signer, userToken } from '../../tests/js/realtime/fixture.mjs';

const SUBSCRIBERS = Number(process.env.SUBSCRIBERS ?? 200);
const CHANGES = Number(process.env.CHANGES ?? 1000);
const USERS = Number(process.env.USERS ?? 1);

const server = await startServer({ masterEmail: MASTER });
const sign = await signer(server);
// Every user an administrator, so each sees every row whatever the number of users.
const users = Array.from({ length: USERS }, (_, i) => userToken(server, sign, `bench${i}@tarvela.test`));
sql(server, `update public.perfis set papel = 'admin'`);

const url = `${server.url.replace('http', 'ws')}/realtime/v1/websocket?apikey=${server.anonKey}&vsn=1.0.0`;
const now = () => performance.timeOrigin + performance.now();
const subscribers = await Promise.all(Array.from({ length: SUBSCRIBERS }, (_, i) => new Promise((resolve, reject) => {
  const ws = new WebSocket(url);
  const frames = [];  // [time received, text]
  ws.onmessage = (e) => {
    if (e.data.startsWith('{"topic":"realtime:b","event":"postgres_changes"')) frames.push([now(), e.data]);
    else if (e.data.includes('Subscribed to PostgreSQL')) resolve({ ws, frames });
  };
  ws.onerror = () => reject(new Error(`subscriber ${i} could not connect`));
  ws.onopen = () => ws.send(JSON.stringify({
    topic: 'realtime:b', event: 'phx_join', ref: '1', join_ref: '1',
    payload: { config: { postgres_changes: [{ event: 'INSERT', schema: 'public', table: 'eventos' }] },
               access_token: users[i % USERS].token } }));
})));
// Heartbeats, as a client sends them, in case the burst outlasts the idle limit.
let ref = 1;
const heartbeat = setInterval(() => {
  for (const { ws } of subscribers) ws.send(JSON.stringify({ topic: 'phoenix', event: 'heartbeat', payload: {}, ref: `${++ref}` }));
}, 25_000);

// CPU seconds the server process (not PostgreSQL) has used: user + system clock ticks.
const serverCpu = () => {
  const fields = readFileSync(`/proc/${server.process.pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;
};

// One psql session, one transaction per row.
const script = Array.from({ length: CHANGES }, (_, i) =>
  `insert into public.eventos (nome, local, inicio, termino, observacoes) values ` +
  `('carga ${i}', 'Salão', now(), now() + interval '1 hour', extract(epoch from clock_timestamp())::text);`).join('\n');
const cpuBefore = serverCpu();
const started = performance.now();
await new Promise((resolve, reject) => {
  const p = spawn('psql', [`host=${join(server.dataDir, 'pg', 'run')} port=5432 user=postgres dbname=postgres`,
                           '-X', '-q', '-v', 'ON_ERROR_STOP=1'], { stdio: ['pipe', 'ignore', 'inherit'] });
  p.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`psql exited ${code}`))));
  p.stdin.end(script);
});
const written = performance.now();

const expected = SUBSCRIBERS * CHANGES;
const count = () => subscribers.reduce((n, s) => n + s.frames.length, 0);
const deadline = Date.now() + 300_000;
while (count() < expected && Date.now() < deadline) await new Promise((r) => setTimeout(r, 20));
const done = performance.now();
const cpu = serverCpu() - cpuBefore;
clearInterval(heartbeat);

// observacoes holds the write time in seconds since the epoch; each client must have every
// row, in commit order.
const delays = [];
let outOfOrder = 0;
for (const { frames } of subscribers) {
  let last = -1;
  for (const [at, text] of frames) {
    const record = JSON.parse(text).payload.data.record;
    delays.push(at - Number(record.observacoes) * 1000);
    const n = Number(record.nome.split(' ')[1]);
    if (n <= last) outOfOrder++;
    last = n;
  }
}
const sorted = delays.sort((a, b) => a - b);
const pct = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]?.toFixed(2);
console.log(JSON.stringify({
  subscribers: SUBSCRIBERS, changes: CHANGES, users: USERS,
  delivered: delays.length, expected, lost: expected - delays.length, outOfOrder,
  writeSeconds: ((written - started) / 1000).toFixed(2),
  lastDeliverySeconds: ((done - started) / 1000).toFixed(2),
  p50ms: pct(0.5), p90ms: pct(0.9), p99ms: pct(0.99), maxms: sorted.at(-1)?.toFixed(2),
  serverCpuSeconds: cpu.toFixed(2), serverCpuMicrosPerDelivery: ((cpu * 1e6) / Math.max(1, delays.length)).toFixed(1),
}));

for (const { ws } of subscribers) ws.close();
await server.stop();
process.exit(delays.length === expected && outOfOrder === 0 ? 0 : 1);
