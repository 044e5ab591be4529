// "convidar": invitation e-mails through an SMTP server (a fake one on loopback started here)
// and, without SMTP, into the outbox folder. Checks the result pairs, which rows change
// (only the sent ones, only pendente -> enviado), professionals without e-mail, refusals.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from '../support/server.mjs';
import { MASTER, conta, eventoComConvite, inserir, linha } from './fixtures.mjs';
import { smtpFalso, lerMensagem } from './smtp_falso.mjs';

async function convidar(client, ids) {
  const { data, error } = await client.functions.invoke('convidar', { body: { convite_ids: ids } });
  if (error) return { status: error.context.status, corpo: await error.context.json() };
  return { status: 200, corpo: data };
}

describe('with an SMTP server', () => {
  let server, smtp, admin, colaborador;
  const categoria = { nome: 'Garçom' };

  before(async () => {
    smtp = await smtpFalso({ recusar: ['recusa@exemplo.test'] });
    server = await startServer({
      masterEmail: MASTER,
      args: ['--smtp-host', '127.0.0.1', '--smtp-port', String(smtp.porta), '--smtp-user', 'envio',
        '--smtp-password', 'segredo-smtp', '--smtp-sender', 'Aurora Eventos <convites@aurora.test>'],
    });
    ({ client: admin } = await conta(server, MASTER, 'Dona'));
    ({ client: colaborador } = await conta(server, 'colab@aurora.test', 'Colaborador'));
    [categoria.linha] = await inserir(admin, 'categorias', [{ nome: 'Garçom' }]);
  });

  after(async () => {
    await server?.stop();
    await smtp?.fechar();
  });

  test('sends each invitation, reports each one, and marks only the sent ones', async () => {
    const base = await eventoComConvite(admin, {
      evento: { nome: 'Aniversário da Lívia', inicio: '2031-06-14T22:00:00Z', termino: '2031-06-15T03:00:00Z' },
      profissional: { nome: 'João Gonçalves', email: 'joao@exemplo.test' },
      categoria: categoria.linha.id,
    });
    const evento = base.evento.id;
    const novo = async (nome, email, extra = {}) => {
      const [p] = await inserir(admin, 'profissionais', [{ nome, email }]);
      const [c] = await inserir(admin, 'convites', [{ evento_id: evento, profissional_id: p.id }]);
      if (Object.keys(extra).length) {
        const { error } = await admin.from('convites').update(extra).eq('id', c.id);
        assert.equal(error, null);
      }
      return linha(admin, 'convites', c.id);
    };
    const semEmail = await novo('Maria Sem Email', null);
    const recusado = await novo('Rui Recusado', 'recusa@exemplo.test');
    const jaEnviado = await novo('Sara Enviada', 'sara@exemplo.test', { status: 'enviado', enviado_em: '2030-01-01T12:00:00Z' });
    const confirmado = await novo('Caio Confirmado', 'caio@exemplo.test', { status: 'confirmado' });
    const inexistente = '00000000-0000-4000-8000-000000000000';

    const ids = [base.convite.id, semEmail.id, recusado.id, jaEnviado.id, confirmado.id, inexistente, 'nem-uuid'];
    const { status, corpo } = await convidar(admin, ids);
    assert.equal(status, 200);
    assert.deepEqual(corpo.resultado.map((r) => [r.id, r.ok]), [
      [base.convite.id, true], [semEmail.id, false], [recusado.id, false], [jaEnviado.id, true],
      [confirmado.id, false], [inexistente, false], ['nem-uuid', false],
    ]);
    const erro = Object.fromEntries(corpo.resultado.map((r) => [r.id, r.erro]));
    assert.equal(erro[base.convite.id], null);
    assert.equal(erro[semEmail.id], 'Maria Sem Email não tem e-mail cadastrado.');
    assert.match(erro[recusado.id], /servidor de e-mail recusou/);
    assert.equal(erro[confirmado.id], 'Caio Confirmado já respondeu a este convite.');
    assert.equal(erro[inexistente], 'Convite não encontrado.');

    // Rows: the sent pending one is enviado now; a re-sent one keeps its first time; the rest stay.
    const enviado = await linha(admin, 'convites', base.convite.id);
    assert.equal(enviado.status, 'enviado');
    assert.ok(Date.now() - Date.parse(enviado.enviado_em) < 60_000);
    assert.equal((await linha(admin, 'convites', semEmail.id)).status, 'pendente');
    const r = await linha(admin, 'convites', recusado.id);
    assert.equal(r.status, 'pendente');
    assert.equal(r.enviado_em, null);
    const j = await linha(admin, 'convites', jaEnviado.id);
    assert.equal(j.status, 'enviado');
    assert.equal(Date.parse(j.enviado_em), Date.parse('2030-01-01T12:00:00Z'));
    assert.equal((await linha(admin, 'convites', confirmado.id)).status, 'confirmado');

    // What the SMTP server got: two messages, signed in with the configured account.
    assert.deepEqual(smtp.logins.at(-1), { usuario: 'envio', senha: 'segredo-smtp' });
    const paraJoao = smtp.mensagens.find((m) => m.para[0] === 'joao@exemplo.test');
    assert.ok(paraJoao);
    assert.equal(paraJoao.de, 'convites@aurora.test');
    assert.equal(smtp.mensagens.filter((m) => m.para[0] === 'sara@exemplo.test').length, 1);
    const m = lerMensagem(paraJoao.dados);
    assert.equal(m.cabecalhos.from, 'Aurora Eventos <convites@aurora.test>');
    assert.equal(m.cabecalhos.to, 'João Gonçalves <joao@exemplo.test>');
    assert.equal(m.cabecalhos.subject, 'Convite: Aniversário da Lívia - sáb., 14/06/2031 às 19:00');
    const texto = m.partes.find((p) => p.tipo === 'text/plain').texto;
    assert.match(texto, /Olá, João Gonçalves!/);
    assert.match(texto, /Quando: sáb\., 14\/06\/2031 às 19:00 até dom\., 15\/06\/2031 às 00:00/);
    assert.match(texto, /Onde: Espaço Jardim - Rua das Flores, 10 - São Paulo/);
    assert.match(texto, /Função: Garçom/);
    assert.match(texto, /A resposta é definitiva/);
    const sim = texto.match(/Sim: (\S+)/)[1];
    assert.equal(sim, `${server.url}/functions/v1/responder-convite?t=${base.convite.token}&r=sim`);
    assert.ok(texto.includes(`Não posso: ${server.url}/functions/v1/responder-convite?t=${base.convite.token}&r=nao`));
    // The link opens the answer page (which asks for the tap).
    const pagina = await fetch(sim);
    assert.equal(pagina.status, 200);
    assert.match(await pagina.text(), /Aniversário da Lívia/);
  });

  test('a collaborator is refused and nothing is sent', async () => {
    const { convite } = await eventoComConvite(admin, { profissional: { nome: 'Lia', email: 'lia@exemplo.test' } });
    const antes = smtp.mensagens.length;
    const { status, corpo } = await convidar(colaborador, [convite.id]);
    assert.equal(status, 403);
    assert.equal(corpo.erro, 'Somente administradores podem enviar convites por e-mail.');
    assert.equal(smtp.mensagens.length, antes);
    assert.equal((await linha(admin, 'convites', convite.id)).status, 'pendente');
  });

  test('without a signed-in user, or without the list, the whole call fails with "erro"', async () => {
    const { convite } = await eventoComConvite(admin, { profissional: { nome: 'Téo', email: 'teo@exemplo.test' } });
    const anonimo = await convidar(server.client(), [convite.id]);
    assert.equal(anonimo.status, 401);
    assert.match(anonimo.corpo.erro, /Entre novamente/);
    const { data, error } = await admin.functions.invoke('convidar', { body: { ids: [convite.id] } });
    assert.equal(data, null);
    assert.equal(error.context.status, 400);
    assert.match((await error.context.json()).erro, /convite_ids/);
    assert.equal((await linha(admin, 'convites', convite.id)).status, 'pendente');
  });
});

describe('with TLS required and a server that offers none', () => {
  let server, smtp, admin;

  before(async () => {
    smtp = await smtpFalso();
    server = await startServer({
      masterEmail: MASTER,
      args: ['--smtp-host', '127.0.0.1', '--smtp-port', String(smtp.porta), '--smtp-tls', 'required',
        '--smtp-user', 'envio', '--smtp-password', 'segredo-smtp', '--smtp-sender', 'convites@aurora.test'],
    });
    ({ client: admin } = await conta(server, MASTER, 'Dona'));
  });

  after(async () => {
    await server?.stop();
    await smtp?.fechar();
  });

  test('nothing is sent, the password never crosses in clear, and the invitation stays pendente', async () => {
    const { convite } = await eventoComConvite(admin, { profissional: { nome: 'Iara', email: 'iara@exemplo.test' } });
    const { status, corpo } = await convidar(admin, [convite.id]);
    assert.equal(status, 200);
    assert.equal(corpo.resultado[0].ok, false);
    assert.match(corpo.resultado[0].erro, /conexão segura/);
    assert.deepEqual(smtp.logins, []);
    assert.deepEqual(smtp.mensagens, []);
    assert.equal((await linha(admin, 'convites', convite.id)).status, 'pendente');
  });
});

describe('without SMTP', () => {
  let server, admin;

  before(async () => {
    server = await startServer({ masterEmail: MASTER });
    ({ client: admin } = await conta(server, MASTER, 'Dona'));
  });

  after(async () => { await server?.stop(); });

  test('writes each e-mail into the outbox as an .eml file and marks it sent', async () => {
    const { convite, profissional } = await eventoComConvite(admin, {
      profissional: { nome: 'Paula Prado', email: 'Paula@Exemplo.test' },
    });
    const { status, corpo } = await convidar(admin, [convite.id]);
    assert.equal(status, 200);
    assert.deepEqual(corpo, { resultado: [{ id: convite.id, ok: true, erro: null }] });
    const caixa = await server.outbox();
    assert.equal(caixa.length, 1);
    assert.match(caixa[0].file, new RegExp(`${convite.id}\\.eml$`));
    const m = lerMensagem((await import('node:fs')).readFileSync(`${server.outboxDir}/${caixa[0].file}`, 'utf8'));
    assert.equal(m.cabecalhos.to, `Paula Prado <${profissional.email}>`);
    assert.match(m.partes[0].texto, new RegExp(`responder-convite\\?t=${convite.token}&r=sim`));
    assert.equal((await linha(admin, 'convites', convite.id)).status, 'enviado');
  });
});
