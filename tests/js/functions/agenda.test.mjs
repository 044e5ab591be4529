// The calendar feed read as calendar applications read it (ical.js): what each user sees,
// texts that need escaping, instants in UTC, stable identities, caching, and wrong tokens.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import ICAL from 'ical.js';
import { startServer } from '../support/server.mjs';
import { MASTER, conta, inserir } from './fixtures.mjs';

let server, admin, colaborador, tokenAdmin, tokenColaborador, eventos;

const NOTAS = 'Traje: preto, gravata; sem tênis.\nChegar às 17h\\portão B,\r\nlevar crachá;';

async function token(client, id) {
  const { data, error } = await client.from('perfis').select('token_agenda').eq('id', id).single();
  assert.equal(error, null, error?.message);
  return data.token_agenda;
}

async function feed(t, headers = {}) {
  return fetch(`${server.url}/functions/v1/agenda-ics?token=${encodeURIComponent(t)}`, { headers });
}

async function vevents(t) {
  const r = await feed(t);
  assert.equal(r.status, 200);
  assert.match(r.headers.get('content-type'), /^text\/calendar/);
  const cal = new ICAL.Component(ICAL.parse(await r.text()));
  return cal.getAllSubcomponents('vevent').map((v) => new ICAL.Event(v));
}

before(async () => {
  server = await startServer({ masterEmail: MASTER });
  const dono = await conta(server, MASTER, 'Dona');
  admin = dono.client;
  const c = await conta(server, 'colab@aurora.test', 'Carla Colaboradora');
  colaborador = c.client;
  tokenAdmin = await token(admin, dono.id);
  tokenColaborador = await token(colaborador, c.id);
  eventos = await inserir(admin, 'eventos', [
    { // written with a Los Angeles offset: the feed must carry the same instant in UTC
      nome: 'Feira em Los Angeles, CA; estande 12', local: 'LA Convention Center',
      local_endereco: '1201 S Figueroa St, Los Angeles, CA', inicio: '2031-03-14T20:00:00-07:00',
      termino: '2031-03-15T02:00:00-07:00', qtd_profissionais: 3, observacoes: NOTAS,
    },
    { nome: 'Coquetel', local: 'Hotel Central', inicio: '2031-04-01T21:00:00Z', termino: '2031-04-02T01:00:00Z',
      qtd_profissionais: 2, coordenador_id: c.id },
  ]);
});

after(async () => { await server?.stop(); });

test('an administrator gets every event, in UTC, with place, notes and head count', async () => {
  const lista = await vevents(tokenAdmin);
  assert.equal(lista.length, 2);
  const [feira] = lista.filter((e) => e.summary === 'Feira em Los Angeles, CA; estande 12');
  assert.ok(feira);
  assert.equal(feira.uid, `${eventos[0].id}@tarvela`);
  assert.equal(feira.startDate.zone.tzid, 'UTC');
  assert.equal(feira.startDate.toJSDate().toISOString(), '2031-03-15T03:00:00.000Z');
  assert.equal(feira.endDate.toJSDate().toISOString(), '2031-03-15T09:00:00.000Z');
  assert.equal(feira.location, 'LA Convention Center - 1201 S Figueroa St, Los Angeles, CA');
  // CRLF in the notes is one line break.
  assert.equal(feira.description, `Profissionais necessários: 3\n\n${NOTAS.replace('\r\n', '\n')}`);
  const coquetel = lista.find((e) => e.summary === 'Coquetel');
  assert.equal(coquetel.description, 'Profissionais necessários: 2');
  assert.equal(coquetel.location, 'Hotel Central');
});

test('a collaborator gets only the coordinated events', async () => {
  const lista = await vevents(tokenColaborador);
  assert.deepEqual(lista.map((e) => e.summary), ['Coquetel']);
});

test('identities stay when an event changes; caching headers and ETag', async () => {
  const r1 = await feed(tokenAdmin);
  const etag = r1.headers.get('etag');
  assert.ok(etag);
  assert.match(r1.headers.get('cache-control'), /max-age=\d+/);
  await r1.text();
  const igual = await feed(tokenAdmin, { 'if-none-match': etag });
  assert.equal(igual.status, 304);
  assert.equal(await igual.text(), '');

  const { error } = await admin.from('eventos').update({ nome: 'Coquetel de abertura' }).eq('id', eventos[1].id);
  assert.equal(error, null);
  const mudou = await feed(tokenAdmin, { 'if-none-match': etag });
  assert.equal(mudou.status, 200);
  assert.notEqual(mudou.headers.get('etag'), etag);
  const cal = new ICAL.Component(ICAL.parse(await mudou.text()));
  const evento = cal.getAllSubcomponents('vevent').map((v) => new ICAL.Event(v)).find((e) => e.uid === `${eventos[1].id}@tarvela`);
  assert.equal(evento.summary, 'Coquetel de abertura');
});

test('a wrong token gets 404 and no data, whatever it looks like', async () => {
  for (const t of ['0'.repeat(48), `${tokenAdmin}x`, "' or ''='", '']) {
    const r = await feed(t);
    assert.equal(r.status, 404, t);
    const body = await r.text();
    assert.doesNotMatch(body, /VCALENDAR|Coquetel|Feira/);
  }
  // The user's own access token is not a calendar token.
  const { data } = await admin.auth.getSession();
  assert.equal((await feed(data.session.access_token)).status, 404);
});
