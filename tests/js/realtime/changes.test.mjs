// Live row changes through the official client: filters, row visibility per subscriber,
// large rows, token life and a server restart.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { startServer } from '../support/server.mjs';
import { MASTER, sql, signer, userToken, clientFor, subscribe, summary } from './fixture.mjs';

let server, sign, admin, colab;
const clients = [];

function evento(nome, coordenador = null, extra = '') {
  const id = randomUUID();
  sql(server, `insert into public.eventos (id, nome, local, inicio, termino, coordenador_id${extra ? ', observacoes' : ''})
               values ('${id}', '${nome}', 'Salão', now(), now() + interval '4 hours',
                       ${coordenador ? `'${coordenador}'` : 'null'}${extra ? `, '${extra}'` : ''})`);
  return id;
}

function client(token) {
  const c = clientFor(server, token);
  clients.push(c);
  return c;
}

before(async () => {
  server = await startServer({ masterEmail: MASTER });
  sign = await signer(server);
  admin = userToken(server, sign, MASTER);
  colab = userToken(server, sign, 'colab@tarvela.test');
});

after(async () => {
  for (const c of clients) await c.removeAllChannels();
  await server?.stop();
});

test('inserts, updates and deletes reach the bindings whose filter they match, and no others', async () => {
  const e1 = evento('Casamento');
  const e2 = evento('Formatura');
  const sub = subscribe(client(admin.token), 'checklist-e1', [{ table: 'checklist_itens', filter: `evento_id=eq.${e1}` }]);
  const inserts = subscribe(client(admin.token), 'eventos-inserts', [{ table: 'eventos', event: 'INSERT' }]);
  await Promise.all([sub.subscribed, inserts.subscribed]);

  sql(server, `insert into public.checklist_itens (evento_id, descricao) values ('${e2}', 'outro evento')`);
  const [[item]] = sql(server, `insert into public.checklist_itens (evento_id, descricao) values ('${e1}', 'caixa de som') returning id`);
  sql(server, `update public.checklist_itens set entrada_ok = true where id = '${item}'`);
  sql(server, `update public.eventos set nome = 'Casamento civil' where id = '${e1}'`);
  sql(server, `delete from public.checklist_itens where evento_id = '${e2}'`);
  sql(server, `delete from public.checklist_itens where id = '${item}'`);
  evento('Marcador');

  await inserts.until(() => inserts.received.length === 1, 'the marker insert');
  await sub.until(() => sub.received.length >= 3, 'three changes');
  assert.deepEqual(sub.received.map(summary), [
    'INSERT checklist_itens caixa de som', 'UPDATE checklist_itens caixa de som', `DELETE checklist_itens ${item}`]);
  assert.deepEqual(inserts.received.map(summary), ['INSERT eventos Marcador']);

  const [ins, upd, del] = sub.received;
  assert.equal(ins.schema, 'public');
  assert.match(ins.commit_timestamp, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  assert.equal(ins.new.evento_id, e1);
  assert.equal(ins.new.entrada_ok, false);
  assert.equal(ins.new.quantidade, 1);
  assert.deepEqual(upd.old, { id: item });
  assert.equal(upd.new.entrada_ok, true);
  // A delete carries the key only, as under row-level security on the hosted service.
  assert.deepEqual(del.old, { id: item });
  assert.deepEqual(del.new, {});
});

test('a collaborator hears only of the events he or she may read', async () => {
  const meu = evento('Meu evento', colab.id);
  const alheio = evento('Evento alheio');
  const eventos = subscribe(client(colab.token), 'colab-eventos', [{ table: 'eventos' }]);
  const itens = subscribe(client(colab.token), 'colab-itens', [{ table: 'checklist_itens' }]);
  const todos = subscribe(client(admin.token), 'admin-eventos', [{ table: 'eventos' }]);
  await Promise.all([eventos.subscribed, itens.subscribed, todos.subscribed]);

  evento('Outro alheio');
  sql(server, `update public.eventos set local = 'Clube' where id = '${alheio}'`);
  sql(server, `insert into public.checklist_itens (evento_id, descricao) values ('${alheio}', 'mesa alheia')`);
  sql(server, `insert into public.checklist_itens (evento_id, descricao) values ('${meu}', 'mesa minha')`);
  sql(server, `update public.eventos set local = 'Praia' where id = '${meu}'`);
  sql(server, `delete from public.eventos where id = '${alheio}'`);
  // Handed to someone else: the collaborator may no longer read it, so hears nothing of it.
  sql(server, `update public.eventos set coordenador_id = null where id = '${meu}'`);
  const ultimo = evento('Último', colab.id);
  sql(server, `delete from public.eventos where id = '${ultimo}'`);

  await todos.until(() => todos.received.length === 7, 'every change for the administrator');
  await eventos.until(() => eventos.received.length >= 3, 'the collaborator\'s changes');
  assert.deepEqual(eventos.received.map(summary), [
    'UPDATE eventos Meu evento', 'INSERT eventos Último', `DELETE eventos ${ultimo}`]);
  await itens.until(() => itens.received.length >= 1, 'the collaborator\'s item');
  assert.deepEqual(itens.received.map(summary), ['INSERT checklist_itens mesa minha']);
  // The deletion of the collaborator's event also took its item with it: no longer readable
  // once the event is gone, so nothing about it either. Check nothing else came meanwhile.
  assert.equal(eventos.received.length, 3);
  assert.equal(itens.received.length, 1);
});

test('a row far larger than a notification still arrives whole', async () => {
  const sub = subscribe(client(admin.token), 'grandes', [{ table: 'eventos', event: 'INSERT' }]);
  await sub.subscribed;
  const observacoes = 'Lista de convidados: ' + 'Maria José da Silva; '.repeat(1000);
  assert.ok(observacoes.length > 20_000);
  evento('Grande', null, observacoes);
  await sub.until(() => sub.received.length === 1, 'the large row');
  assert.equal(sub.received[0].new.observacoes, observacoes);
});

test('a join with an expired or forged token is refused; an expiring token ends the channel', async () => {
  const expired = sign({ sub: colab.id, role: 'authenticated', exp: Math.floor(Date.now() / 1000) - 30 });
  const refused = subscribe(client(expired), 'vencido', [{ table: 'eventos' }]);
  await assert.rejects(refused.subscribed, /InvalidJWTToken: Token has expired/);

  const forged = `${expired.split('.').slice(0, 2).join('.')}.${'A'.repeat(43)}`;
  const forgedSub = subscribe(client(forged), 'forjado', [{ table: 'eventos' }]);
  await assert.rejects(forgedSub.subscribed, /InvalidJWTToken/);

  const short = userToken(server, sign, 'curto@tarvela.test', { expiresIn: 3 });
  const c = client(short.token);
  const sub = subscribe(c, 'curto', [{ table: 'eventos' }]);
  const system = [];
  sub.channel.on('system', {}, (p) => system.push(p));
  await sub.subscribed;
  await sub.until(() => sub.statuses.includes('CLOSED'), 'the channel to close', 10_000);
  assert.ok(system.some((p) => p.extension === 'system' && p.status === 'error' && /Token has expired/.test(p.message)),
            JSON.stringify(system));
});
