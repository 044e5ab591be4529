// --demo fills an empty backend with a small company, and a second run adds nothing.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, stat } from 'node:fs/promises';
import { join } from 'node:path';
import { startServer } from '../support/server.mjs';

const MASTER = 'marina@aurora.test';
const TABELAS = ['perfis', 'eventos', 'profissionais', 'categorias', 'profissional_categorias', 'evento_vagas',
  'convites', 'checklist_itens', 'equipamentos'];
let primeiro, segundo;

after(async () => {
  await segundo?.stop();
  await primeiro?.stop();  // removes the data folder
});

async function entrar(server, email, password) {
  const client = server.client();
  const { error } = await client.auth.signInWithPassword({ email, password });
  assert.equal(error, null, `${email}: ${error?.message}`);
  return client;
}

// Every row of every table the master sees, for comparing two runs.
async function tudo(client) {
  const linhas = {};
  for (const t of TABELAS) {
    const { data, error } = await client.from(t).select('*');
    assert.equal(error, null, `${t}: ${error?.message}`);
    linhas[t] = data.map((l) => JSON.stringify(l)).sort();
  }
  return linhas;
}

function cpfValido(cpf) {
  const d = cpf.replace(/\D/g, '').split('').map(Number);
  if (d.length !== 11 || d.every((x) => x === d[0])) return false;
  for (const k of [9, 10]) {
    const soma = d.slice(0, k).reduce((s, x, i) => s + x * (k + 1 - i), 0);
    if ((soma * 10 % 11) % 10 !== d[k]) return false;
  }
  return true;
}

test('the demonstration company, filled once', async () => {
  primeiro = await startServer({ masterEmail: MASTER, args: ['--demo'] });
  const senha = (await readFile(join(primeiro.dataDir, 'demo-senha'), 'utf8')).trim();
  assert.ok(senha.length >= 12);
  assert.equal((await stat(join(primeiro.dataDir, 'demo-senha'))).mode & 0o077, 0);
  assert.match(primeiro.log(), new RegExp(`senha ${senha}[\\s\\S]*${MASTER}[\\s\\S]*rafael@`));

  const master = await entrar(primeiro, MASTER, senha);
  const antes = await tudo(master);
  const { data: perfis } = await master.from('perfis').select('email, papel');
  assert.equal(perfis.length, 4);
  assert.deepEqual(perfis.filter((p) => p.papel === 'admin').map((p) => p.email).sort(), [MASTER, 'rafael@aurora-eventos.example']);

  const { data: profissionais } = await master.from('profissionais').select('nome, cpf, telefone, email, ativo');
  const freelas = profissionais.filter((p) => p.cpf);
  assert.equal(freelas.length, 30);
  assert.equal(new Set(freelas.map((p) => p.cpf)).size, 30);
  for (const p of freelas) {
    assert.ok(cpfValido(p.cpf), `${p.nome}: ${p.cpf}`);
    assert.match(p.telefone, /^\(\d{2}\) 9\d{4}-\d{4}$/);
  }
  assert.ok(freelas.some((p) => !p.email), 'a professional without e-mail');
  assert.ok(freelas.some((p) => !p.ativo), 'an inactive professional');

  const { data: convites } = await master.from('convites').select('status, valor_freela, pago');
  assert.deepEqual([...new Set(convites.map((c) => c.status))].sort(), ['confirmado', 'enviado', 'pendente', 'recusado']);
  assert.ok(convites.some((c) => c.pago) && convites.some((c) => c.valor_freela !== null && !c.pago));
  const { data: itens } = await master.from('checklist_itens').select('entrada_ok, saida_ok');
  for (const [e, s] of [[false, false], [true, false], [true, true]])
    assert.ok(itens.some((i) => i.entrada_ok === e && i.saida_ok === s), `checklist item ${e}/${s}`);
  const { data: eventos } = await master.from('eventos').select('inicio, coordenador_id');
  assert.ok(eventos.some((e) => Date.parse(e.inicio) < Date.now()) && eventos.some((e) => Date.parse(e.inicio) > Date.now()));

  // Each collaborator signs in and sees the one event he or she coordinates.
  for (const email of ['carla@aurora-eventos.example', 'diego@aurora-eventos.example']) {
    const c = await entrar(primeiro, email, senha);
    const { data } = await c.from('eventos').select('id');
    assert.equal(data.length, 1, email);
  }

  // Run again on the same data folder: nothing new, nothing changed.
  await primeiro.stop({ keepData: true });
  segundo = await startServer({ masterEmail: MASTER, args: ['--demo'], dataDir: primeiro.dataDir });
  const depois = await tudo(await entrar(segundo, MASTER, senha));
  assert.deepEqual(depois, antes);
});
