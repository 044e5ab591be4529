// Fixtures shared by the server-function suites: accounts and rows made through the official
// client, as the application makes them.
import assert from 'node:assert/strict';

export const MASTER = 'dono@aurora.test';
export const SENHA = 'senha-de-teste-123';

// Signs up (and in) an account; returns { client, id }.
export async function conta(server, email, nome) {
  const client = server.client();
  const { data, error } = await client.auth.signUp({ email, password: SENHA, options: { data: { nome } } });
  assert.equal(error, null, error?.message);
  assert.ok(data.session, 'sign-up without session');
  return { client, id: data.user.id };
}

export async function inserir(client, tabela, linhas) {
  const { data, error } = await client.from(tabela).insert(linhas).select();
  assert.equal(error, null, error?.message);
  return data;
}

export async function linha(client, tabela, id, colunas = '*') {
  const { data, error } = await client.from(tabela).select(colunas).eq('id', id).single();
  assert.equal(error, null, error?.message);
  return data;
}

// One event with a professional invited to it; returns { evento, profissional, convite }.
export async function eventoComConvite(admin, { evento = {}, profissional = {}, categoria = null } = {}) {
  const [e] = await inserir(admin, 'eventos', [{
    nome: 'Casamento Souza', local: 'Espaço Jardim', local_endereco: 'Rua das Flores, 10 - São Paulo',
    inicio: '2031-06-14T22:00:00Z', termino: '2031-06-15T03:00:00Z', qtd_profissionais: 4, ...evento,
  }]);
  const [p] = await inserir(admin, 'profissionais', [{ nome: 'Ana Lima', telefone: '11987654321', ...profissional }]);
  const [c] = await inserir(admin, 'convites', [{ evento_id: e.id, profissional_id: p.id, categoria_id: categoria }]);
  return { evento: e, profissional: p, convite: c };
}
