// The channel protocol frame by frame: the gateway's refusals, heartbeats, join replies and
// system messages, token updates, leave, and both frame versions.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { startServer } from '../support/server.mjs';
import { MASTER, signer, userToken } from './fixture.mjs';

let server, sign, user;

before(async () => {
  server = await startServer({ masterEmail: MASTER });
  sign = await signer(server);
  user = userToken(server, sign, MASTER);
});
after(async () => { await server?.stop(); });

// A raw socket that collects what the server sends.
async function connect(query) {
  const url = `${server.url.replace('http', 'ws')}/realtime/v1/websocket?${query}`;
  const ws = new WebSocket(url);
  const frames = [];
  let wake = () => {};
  ws.onmessage = (e) => { frames.push(JSON.parse(e.data)); wake(); };
  await new Promise((resolve, reject) => { ws.onopen = resolve; ws.onerror = reject; });
  const next = (predicate, ms = 10_000) => new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no such frame; got ${JSON.stringify(frames)}`)), ms);
    const look = () => {
      const i = frames.findIndex(predicate);
      if (i >= 0) { clearTimeout(timer); wake = () => {}; resolve(frames.splice(i, 1)[0]); } else wake = look;
    };
    look();
  });
  return { ws, frames, next, send: (frame) => ws.send(JSON.stringify(frame)) };
}

// An upgrade request by hand, to read a refusal's status and body.
function upgrade(query) {
  return new Promise((resolve, reject) => {
    const req = request(`${server.url}/realtime/v1/websocket?${query}`, {
      headers: { Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Version': '13',
                 'Sec-WebSocket-Key': Buffer.from('0123456789abcdef').toString('base64') },
    });
    req.on('response', (res) => {
      let body = '';
      res.on('data', (d) => { body += d; });
      res.on('end', () => resolve({ status: res.statusCode, body: JSON.parse(body) }));
    });
    req.on('upgrade', (res, socket) => { socket.destroy(); resolve({ status: res.statusCode }); });
    req.on('error', reject);
    req.end();
  });
}

test('the gateway refuses upgrades without a valid apikey', async () => {
  assert.deepEqual(await upgrade('vsn=1.0.0'), { status: 401, body: {
    message: 'No API key found in request', hint: 'No `apikey` request header or url param was found.' } });
  const userKey = await upgrade(`apikey=${user.token}&vsn=1.0.0`);
  assert.equal(userKey.status, 401);
  assert.equal(userKey.body.message, 'Invalid API key');
  assert.equal((await upgrade(`apikey=${server.anonKey}&vsn=9.9.9`)).status, 400);
  assert.equal((await upgrade(`apikey=${server.anonKey}&vsn=1.0.0`)).status, 101);
});

test('heartbeat, join, system messages, token update and leave in version 1.0.0 frames', async () => {
  const s = await connect(`apikey=${server.anonKey}&vsn=1.0.0`);
  s.send({ topic: 'phoenix', event: 'heartbeat', payload: {}, ref: '1' });
  assert.deepEqual(await s.next((f) => f.ref === '1'),
                   { topic: 'phoenix', event: 'phx_reply', payload: { status: 'ok', response: {} }, ref: '1' });

  const bindings = [
    { event: '*', schema: 'public', table: 'eventos' },
    { event: 'UPDATE', schema: 'public', table: 'convites', filter: 'status=eq.confirmado' },
  ];
  s.send({ topic: 'realtime:feed', event: 'phx_join', ref: '2', join_ref: '2',
           payload: { config: { broadcast: { ack: false, self: false }, presence: { enabled: false, key: '' },
                                postgres_changes: bindings, private: false },
                      access_token: user.token } });
  const reply = await s.next((f) => f.ref === '2');
  assert.equal(reply.event, 'phx_reply');
  assert.equal(reply.payload.status, 'ok');
  const entries = reply.payload.response.postgres_changes;
  assert.deepEqual(entries.map(({ id, ...rest }) => rest), bindings);
  for (const { id } of entries) assert.ok(Number.isInteger(id) && id > 0);
  assert.deepEqual(await s.next((f) => f.event === 'system'), { topic: 'realtime:feed', event: 'system', ref: null,
    payload: { extension: 'postgres_changes', status: 'ok', message: 'Subscribed to PostgreSQL', channel: 'feed' } });
  // The server never sends join_ref in this version.
  assert.ok(s.frames.every((f) => !('join_ref' in f)));

  // The same bindings get the same ids on another join.
  s.send({ topic: 'realtime:again', event: 'phx_join', ref: '3', join_ref: '3',
           payload: { config: { postgres_changes: bindings }, access_token: user.token } });
  assert.deepEqual((await s.next((f) => f.ref === '3')).payload.response.postgres_changes, entries);

  // A new valid token: no reply, subscribed again.
  const fresh = sign({ sub: user.id, role: 'authenticated', exp: Math.floor(Date.now() / 1000) + 7200 });
  s.send({ topic: 'realtime:feed', event: 'access_token', ref: '4', join_ref: '2', payload: { access_token: fresh } });
  assert.equal((await s.next((f) => f.topic === 'realtime:feed' && f.event === 'system')).payload.message, 'Subscribed to PostgreSQL');

  // A message on a topic never joined.
  s.send({ topic: 'realtime:nowhere', event: 'access_token', ref: '5', payload: { access_token: fresh } });
  assert.deepEqual((await s.next((f) => f.ref === '5')).payload, { status: 'error', response: { reason: 'unmatched topic' } });

  // A forged token ends the channel: system error, then phx_close with the join's ref.
  s.send({ topic: 'realtime:feed', event: 'access_token', ref: '6', join_ref: '2',
           payload: { access_token: fresh.slice(0, -4) + 'AAAA' } });
  const error = await s.next((f) => f.topic === 'realtime:feed' && f.event === 'system');
  assert.equal(error.payload.extension, 'system');
  assert.equal(error.payload.status, 'error');
  assert.deepEqual(await s.next((f) => f.topic === 'realtime:feed'), { topic: 'realtime:feed', event: 'phx_close', payload: {}, ref: '2' });

  s.send({ topic: 'realtime:again', event: 'phx_leave', ref: '7', join_ref: '3', payload: {} });
  assert.deepEqual((await s.next((f) => f.ref === '7')).payload, { status: 'ok', response: {} });
  s.ws.close();
});

test('bindings the server cannot serve are reported after the join', async () => {
  const s = await connect(`apikey=${server.anonKey}&vsn=1.0.0`);
  const cases = [
    [{ event: '*', schema: 'public', table: 'eventos', filter: 'naoexiste=eq.1' }, /naoexiste/],
    [{ event: '*', schema: 'public', table: 'eventos', filter: 'qtd_profissionais=eq.muitos' }, /integer/],
    [{ event: '*', schema: 'public', table: 'nao_publicada' }, /not published/],
    [{ event: '*', schema: 'public', table: 'eventos', filter: 'qtd_profissionais=gt.3' }, /column=eq.value/],
  ];
  for (const [i, [binding, message]] of cases.entries()) {
    const topic = `realtime:bad${i}`;
    s.send({ topic, event: 'phx_join', ref: `${i}`, join_ref: `${i}`,
             payload: { config: { postgres_changes: [binding] }, access_token: user.token } });
    assert.equal((await s.next((f) => f.ref === `${i}`)).payload.status, 'ok');
    const system = await s.next((f) => f.topic === topic && f.event === 'system');
    assert.equal(system.payload.extension, 'postgres_changes');
    assert.equal(system.payload.status, 'error');
    assert.match(system.payload.message, message);
  }
  // The anonymous key as token is a valid join; without role and exp it is not.
  s.send({ topic: 'realtime:anon', event: 'phx_join', ref: 'a', join_ref: 'a', payload: { config: {} } });
  assert.deepEqual((await s.next((f) => f.ref === 'a')).payload, { status: 'ok', response: { postgres_changes: [] } });
  s.send({ topic: 'realtime:noexp', event: 'phx_join', ref: 'b', join_ref: 'b',
           payload: { config: {}, access_token: sign({ sub: user.id, role: 'authenticated' }) } });
  assert.deepEqual((await s.next((f) => f.ref === 'b')).payload, { status: 'error', response: {
    reason: 'InvalidJWTToken: Fields `role` and `exp` are required in JWT' } });
  s.ws.close();
});

test('version 2.0.0 frames are arrays and carry the join ref', async () => {
  const s = await connect(`apikey=${server.anonKey}&vsn=2.0.0`);
  s.ws.send(JSON.stringify([null, '1', 'phoenix', 'heartbeat', {}]));
  assert.deepEqual(await s.next((f) => f[1] === '1'), [null, '1', 'phoenix', 'phx_reply', { status: 'ok', response: {} }]);
  s.ws.send(JSON.stringify(['2', '2', 'realtime:v2', 'phx_join',
    { config: { postgres_changes: [{ event: '*', schema: 'public', table: 'eventos' }] }, access_token: user.token }]));
  const reply = await s.next((f) => f[1] === '2');
  assert.equal(reply[0], '2');
  assert.equal(reply[4].status, 'ok');
  const system = await s.next((f) => f[3] === 'system');
  assert.equal(system[4].message, 'Subscribed to PostgreSQL');
  s.ws.close();
});
