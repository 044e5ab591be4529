// A server restart while a client is subscribed: the client's own reconnect rejoins, gets
// nothing stale, and with a refetch after the rejoin has every committed change.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { rm } from 'node:fs/promises';
import { dirname } from 'node:path';
import { startServer } from '../support/server.mjs';
import { MASTER, sql, signer, userToken, clientFor, subscribe, summary } from './fixture.mjs';

function evento(server, nome) {
  sql(server, `insert into public.eventos (id, nome, local, inicio, termino)
               values ('${randomUUID()}', '${nome}', 'Salão', now(), now() + interval '1 hour')`);
}

test('after a restart the client rejoins and misses nothing once it refetches', async () => {
  let server = await startServer({ masterEmail: MASTER });
  const { dataDir } = server;
  const port = new URL(server.url).port;
  const admin = userToken(server, await signer(server), MASTER);
  const client = clientFor(server, admin.token);
  try {
    const sub = subscribe(client, 'reinicio', [{ table: 'eventos' }]);
    await sub.subscribed;
    evento(server, 'Antes');
    await sub.until(() => sub.received.length === 1, 'the first change');

    await server.stop({ keepData: true });
    await sub.until(() => sub.statuses.includes('CHANNEL_ERROR'), 'the channel to notice');
    server = await startServer({ masterEmail: MASTER, dataDir, args: ['--port', port] });
    // Committed while the client is not joined yet: it reaches the client through its refetch.
    evento(server, 'Durante');

    await sub.until(() => sub.statuses.filter((s) => s === 'SUBSCRIBED').length === 2, 'the rejoin', 30_000);
    const refetch = sql(server, `select nome from public.eventos order by nome`).map(([nome]) => nome);
    assert.deepEqual(refetch, ['Antes', 'Durante']);
    evento(server, 'Depois');
    await sub.until(() => sub.received.length === 2, 'the change after the rejoin');
    assert.deepEqual(sub.received.map(summary), ['INSERT eventos Antes', 'INSERT eventos Depois']);
  } finally {
    await client.removeAllChannels();
    await server.stop();
    await rm(dirname(dataDir), { recursive: true, force: true });
  }
});
