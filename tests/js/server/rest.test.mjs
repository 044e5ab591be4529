// The table requests of the application's repositories through the official client, plus
// hostile input. One server; an administrator (the master) and a collaborator.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from '../support/server.mjs';

let server, admin, colab, adminUser, colabUser;

async function account(email, nome) {
  const client = server.client();
  const { data, error } = await client.auth.signUp({ email, password: 'segredo123', options: { data: { nome } } });
  assert.equal(error, null);
  return [client, data.user, data.session];
}

const evento = (nome, inicio) => ({
  nome, local: 'Salão Azul', inicio, termino: '2026-12-31T23:00:00.000Z', qtd_profissionais: 2,
  observacoes: null, coordenador_id: null, local_endereco: null, local_place_id: null, local_lat: -23.5, local_lng: null,
});

before(async () => {
  server = await startServer({ masterEmail: 'dono@empresa.com.br' });
  [admin, adminUser] = await account('dono@empresa.com.br', 'Dono');
  [colab, colabUser] = await account('colab@empresa.com.br', 'Colab');
});
after(async () => { await server?.stop(); });

test('events: insert, ordered select with nulls last, update, single, delete', async () => {
  const ins = await admin.from('eventos').insert(evento('Casamento', '2026-06-14T22:00:00.000Z'));
  assert.equal(ins.error, null);
  assert.equal(ins.status, 201);
  assert.equal(ins.data, null);  // return=minimal
  const two = await admin.from('eventos').insert(evento('Formatura', '2026-05-01T20:00:00.000Z')).select('id, nome').single();
  assert.equal(two.error, null);
  assert.equal(two.data.nome, 'Formatura');

  const list = await admin.from('eventos').select('*').order('inicio', { ascending: true, nullsFirst: false });
  assert.equal(list.error, null);
  assert.deepEqual(list.data.map((e) => e.nome), ['Formatura', 'Casamento']);
  assert.equal(list.data[0].local_lat, -23.5);
  assert.equal(list.data[0].qtd_profissionais, 2);
  assert.equal(list.data[0].inicio, '2026-05-01T20:00:00+00:00');

  const upd = await admin.from('eventos').update({ nome: 'Formatura 2026', coordenador_id: colabUser.id }).eq('id', two.data.id);
  assert.equal(upd.error, null);
  assert.equal(upd.status, 204);
  const one = await admin.from('eventos').select('nome, coordenador_id').eq('id', two.data.id).single();
  assert.deepEqual(one.data, { nome: 'Formatura 2026', coordenador_id: colabUser.id });

  // The collaborator reads only what he coordinates, and cannot write events.
  const seen = await colab.from('eventos').select('id');
  assert.deepEqual(seen.data, [{ id: two.data.id }]);
  const denied = await colab.from('eventos').insert(evento('Intruso', '2026-01-01T10:00:00.000Z'));
  assert.equal(denied.status, 403);
  assert.equal(denied.error.code, '42501');
  const noDelete = await colab.from('eventos').delete().eq('id', two.data.id).select('id');
  assert.deepEqual(noDelete.data, []);  // invisible to the policy: nothing deleted, no error
  // Without a session: nothing.
  const anon = await server.client().from('eventos').select('id');
  assert.ok(anon.error || anon.data.length === 0);

  const del = await admin.from('eventos').delete().eq('id', two.data.id);
  assert.equal(del.status, 204);
  const after = await admin.from('eventos').select('id').eq('id', two.data.id).maybeSingle();
  assert.equal(after.error, null);
  assert.equal(after.data, null);
  const single = await admin.from('eventos').select('id').eq('id', two.data.id).single();
  assert.equal(single.status, 406);
  assert.equal(single.error.code, 'PGRST116');
});

test('profile token and the user record', async () => {
  const tok = await admin.from('perfis').select('token_agenda').eq('id', adminUser.id).single();
  assert.equal(tok.error, null);
  assert.match(tok.data.token_agenda, /^[0-9a-f]{48}$/);
  const ficha = await admin.from('profissionais').select('*').eq('perfil_id', colabUser.id).maybeSingle();
  assert.equal(ficha.error, null);
  assert.equal(ficha.data.nome, 'Colab');
  const none = await admin.from('profissionais').select('*').eq('perfil_id', '00000000-0000-0000-0000-000000000000').maybeSingle();
  assert.deepEqual([none.error, none.data], [null, null]);
  const perfis = await admin.from('perfis').select('*').order('email', { ascending: true, nullsFirst: false });
  assert.deepEqual(perfis.data.map((p) => p.email), ['colab@empresa.com.br', 'dono@empresa.com.br']);
  const nomeOnly = await admin.from('perfis').update({ nome: 'Colaborador' }).eq('id', colabUser.id);
  assert.equal(nomeOnly.error, null);
  const noColumns = await admin.from('perfis').update({}).eq('id', colabUser.id);
  assert.equal(noColumns.error, null);
});

test('professionals: duplicate CPF names the constraint and writes nothing', async () => {
  const row = { nome: 'Ana Lima', cpf: '123.456.789-00', rg: null, data_nascimento: '1990-05-07', endereco: null,
    placa_veiculo: 'ABC1D23', telefone: '11999990000', email: 'ana@x.com', ativo: true, observacoes: null };
  const first = await admin.from('profissionais').insert(row).select('id').single();
  assert.equal(first.error, null);
  const dup = await admin.from('profissionais').insert({ ...row, nome: 'Outra' }).select('id').single();
  assert.equal(dup.status, 409);
  assert.equal(dup.error.code, '23505');
  assert.match(dup.error.message, /profissionais_cpf_key/);
  const count = await admin.from('profissionais').select('id').eq('cpf', row.cpf);
  assert.equal(count.data.length, 1);
  const back = await admin.from('profissionais').select('data_nascimento, ativo').eq('id', first.data.id).single();
  assert.deepEqual(back.data, { data_nascimento: '1990-05-07', ativo: true });
});

test('categories by upsert, links, slots, invitations and the payment query', async () => {
  const cat = await admin.from('categorias').upsert({ nome: 'Garçom' }, { onConflict: 'nome' }).select().single();
  assert.equal(cat.error, null);
  const again = await admin.from('categorias').upsert({ nome: 'Garçom' }, { onConflict: 'nome' }).select().single();
  assert.equal(again.data.id, cat.data.id);
  const cat2 = (await admin.from('categorias').upsert({ nome: 'Copeiro' }, { onConflict: 'nome' }).select().single()).data;

  const prof = (await admin.from('profissionais').insert({ nome: 'Bia' }).select('id').single()).data;
  const prof2 = (await admin.from('profissionais').insert({ nome: 'Caio' }).select('id').single()).data;
  // Replace the categories of a professional: delete, then insert a list.
  assert.equal((await admin.from('profissional_categorias').delete().eq('profissional_id', prof.id)).error, null);
  const links = await admin.from('profissional_categorias').insert([
    { profissional_id: prof.id, categoria_id: cat.data.id }, { profissional_id: prof.id, categoria_id: cat2.id }]);
  assert.equal(links.error, null);
  const mine = await admin.from('profissional_categorias').select('categoria_id').eq('profissional_id', prof.id);
  assert.equal(mine.data.length, 2);

  const ev = (await admin.from('eventos').insert(evento('Gala', '2026-08-08T23:00:00.000Z')).select('id').single()).data;
  // Slots: upsert merging, then again with a new count.
  for (const q of [2, 5]) {
    const v = await admin.from('evento_vagas').upsert([{ evento_id: ev.id, categoria_id: cat.data.id, quantidade: q }],
      { onConflict: 'evento_id,categoria_id' });
    assert.equal(v.error, null);
  }
  const vagas = await admin.from('evento_vagas').select('categoria_id, quantidade').eq('evento_id', ev.id);
  assert.deepEqual(vagas.data, [{ categoria_id: cat.data.id, quantidade: 5 }]);
  const gone = await admin.from('evento_vagas').delete().eq('evento_id', ev.id).eq('categoria_id', cat.data.id);
  assert.equal(gone.error, null);

  // Invitations: upsert ignoring existing rows; the backend fills status, token and code.
  const add = await admin.from('convites').upsert([{ evento_id: ev.id, profissional_id: prof.id, categoria_id: cat.data.id }],
    { onConflict: 'evento_id,profissional_id', ignoreDuplicates: true });
  assert.equal(add.error, null);
  let conv = (await admin.from('convites').select('*').eq('evento_id', ev.id)).data;
  assert.equal(conv.length, 1);
  assert.equal(conv[0].status, 'pendente');
  assert.ok(conv[0].token && conv[0].codigo);
  const sent = await admin.from('convites').update({ status: 'enviado', enviado_em: new Date().toISOString() })
    .eq('id', conv[0].id).eq('status', 'pendente');
  assert.equal(sent.error, null);
  await admin.from('convites').update({ status: 'confirmado', respondido_em: new Date().toISOString() }).eq('id', conv[0].id);
  // Calling the same professional again changes nothing; a new one is added without category.
  await admin.from('convites').upsert([
    { evento_id: ev.id, profissional_id: prof.id, categoria_id: null },
    { evento_id: ev.id, profissional_id: prof2.id, categoria_id: null }],
  { onConflict: 'evento_id,profissional_id', ignoreDuplicates: true });
  conv = (await admin.from('convites').select('profissional_id, status, categoria_id').eq('evento_id', ev.id)).data;
  assert.equal(conv.length, 2);
  assert.deepEqual(conv.find((c) => c.profissional_id === prof.id), { profissional_id: prof.id, status: 'confirmado', categoria_id: cat.data.id });
  const id2 = (await admin.from('convites').select('id').eq('profissional_id', prof2.id).single()).data.id;
  await admin.from('convites').update({ status: 'confirmado' }).eq('id', id2);
  await admin.from('convites').update({ valor_freela: 180.5, pago: true }).eq('profissional_id', prof.id);

  const pay = await admin.from('convites')
    .select('id, valor_freela, pago, pago_em, profissional_id, profissionais(nome), categorias(nome), eventos(id, nome, inicio, termino, local)')
    .eq('status', 'confirmado');
  assert.equal(pay.error, null);
  const bia = pay.data.find((p) => p.profissional_id === prof.id);
  assert.equal(bia.valor_freela, 180.5);
  assert.equal(bia.pago, true);
  assert.ok(bia.pago_em);
  assert.deepEqual(bia.profissionais, { nome: 'Bia' });
  assert.deepEqual(bia.categorias, { nome: 'Garçom' });
  assert.deepEqual(Object.keys(bia.eventos), ['id', 'nome', 'inicio', 'termino', 'local']);
  assert.equal(bia.eventos.id, ev.id);
  const caio = pay.data.find((p) => p.profissional_id === prof2.id);
  assert.equal(caio.categorias, null);
  assert.equal(caio.valor_freela, null);

  // Checklist: inserted in order, read back by creation time; one mark at a time.
  for (const d of ['Caixa de som', 'Microfone']) {
    assert.equal((await admin.from('checklist_itens').insert({ evento_id: ev.id, descricao: d, quantidade: 1, equipamento_id: null })).error, null);
  }
  const items = (await admin.from('checklist_itens').select('*').eq('evento_id', ev.id).order('criado_em', { ascending: true })).data;
  assert.deepEqual(items.map((i) => i.descricao), ['Caixa de som', 'Microfone']);
  await admin.from('checklist_itens').update({ entrada_ok: true }).eq('id', items[0].id);
  const marked = (await admin.from('checklist_itens').select('entrada_ok, saida_ok, entrada_em').eq('id', items[0].id).single()).data;
  assert.equal(marked.entrada_ok, true);
  assert.equal(marked.saida_ok, false);
  assert.ok(marked.entrada_em);
});

test('hostile input: a clear error, nothing written, server keeps serving', async (t) => {
  const before = (await admin.from('eventos').select('id')).data.length;
  const token = (await admin.auth.getSession()).data.session.access_token;
  const h = { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' };
  const cases = [
    ['unknown table', 'GET', '/rest/v1/nada', null, {}, 404, 'PGRST205'],
    ['table name with SQL', 'GET', `/rest/v1/${encodeURIComponent('eventos;drop table eventos')}`, null, {}, 404, 'PGRST205'],
    ['unknown column in select', 'GET', '/rest/v1/eventos?select=id,senha', null, {}, 400, '42703'],
    ['SQL in select', 'GET', `/rest/v1/eventos?select=${encodeURIComponent('id from perfis--')}`, null, {}, 400, 'PGRST100'],
    ['quoted name in select', 'GET', `/rest/v1/eventos?select=${encodeURIComponent('"id\\" from perfis --"')}`, null, {}, 400, '42703'],
    ['quote in filter value', 'GET', `/rest/v1/eventos?id=eq.${encodeURIComponent("1' or '1'='1")}`, null, {}, 400, '22P02'],
    ['SQL in filter column', 'GET', `/rest/v1/eventos?${encodeURIComponent('id=1 or 1')}=eq.1`, null, {}, 400, '42703'],
    ['unknown operator', 'GET', '/rest/v1/eventos?id=drop.1', null, {}, 400, 'PGRST100'],
    ['SQL in is', 'GET', `/rest/v1/eventos?id=is.${encodeURIComponent('null; delete from eventos')}`, null, {}, 400, 'PGRST100'],
    ['SQL in order', 'GET', `/rest/v1/eventos?order=${encodeURIComponent('inicio;delete from eventos')}`, null, {}, 400, '42703'],
    ['bad order direction', 'GET', '/rest/v1/eventos?order=inicio.sideways', null, {}, 400, 'PGRST100'],
    ['SQL in limit', 'GET', `/rest/v1/eventos?limit=${encodeURIComponent('1; delete from eventos')}`, null, {}, 400, 'PGRST100'],
    ['in list with quotes', 'GET', `/rest/v1/eventos?nome=in.(${encodeURIComponent('"a\\"),(b",c')})`, null, {}, 200, null],
    ['SQL in on_conflict', 'POST', `/rest/v1/categorias?on_conflict=${encodeURIComponent('nome) do nothing; --')}`, '{"nome":"x"}',
      { Prefer: 'resolution=merge-duplicates' }, 400, '42703'],
    ['unknown body column', 'POST', '/rest/v1/categorias', '{"nome":"x","admin":true}', {}, 400, 'PGRST204'],
    ['SQL as body key', 'POST', '/rest/v1/categorias', '{"nome\\" text); drop table eventos; --":"x"}', {}, 400, 'PGRST204'],
    ['malformed JSON', 'POST', '/rest/v1/categorias', '{"nome":', {}, 400, 'PGRST102'],
    ['invalid UTF-8', 'POST', '/rest/v1/categorias', Buffer.from([0x7b, 0x22, 0x6e, 0xc3, 0x28, 0x22, 0x3a, 0x31, 0x7d]), {}, 400, 'PGRST102'],
    ['mismatched keys in a list', 'POST', '/rest/v1/categorias', '[{"nome":"a"},{"id":null}]', {}, 400, 'PGRST102'],
    ['PATCH with a list', 'PATCH', '/rest/v1/eventos?id=eq.00000000-0000-0000-0000-000000000000', '[]', {}, 400, 'PGRST102'],
    ['other schema', 'GET', '/rest/v1/eventos', null, { 'Accept-Profile': "auth'" }, 406, 'PGRST106'],
    ['forged token', 'GET', '/rest/v1/eventos', null, { Authorization: `Bearer ${token.slice(0, -4)}AAAA` }, 401, 'PGRST301'],
    ['unsigned token', 'GET', '/rest/v1/eventos', null, { Authorization: `Bearer ${token.split('.').slice(0, 2).join('.')}.` }, 401, 'PGRST301'],
    ['garbage Prefer', 'GET', '/rest/v1/eventos?select=id', null, { Prefer: "return=representation'; drop table eventos; --" }, 200, null],
  ];
  for (const [name, method, path, body, headers, status, code] of cases) {
    await t.test(name, async () => {
      const r = await server.fetch(path, { method, body: body ?? undefined, headers: { ...h, ...headers } });
      assert.equal(r.status, status, await r.clone().text());
      const json = await r.json();
      if (code) {
        assert.equal(json.code, code);
        assert.equal(typeof json.message, 'string');
        assert.ok('details' in json && 'hint' in json);
      }
    });
  }
  const expired = (() => {
    const [head, payload] = token.split('.');
    const claims = JSON.parse(Buffer.from(payload, 'base64url'));
    claims.exp = 1000;
    return `${head}.${Buffer.from(JSON.stringify(claims)).toString('base64url')}.x`;
  })();
  const r = await server.fetch('/rest/v1/eventos', { headers: { Authorization: `Bearer ${expired}` } });
  assert.equal(r.status, 401);
  assert.equal((await r.json()).code, 'PGRST301');

  assert.equal((await admin.from('eventos').select('id')).data.length, before);
  assert.equal((await admin.from('categorias').select('id').eq('nome', 'x')).data.length, 0);
});
