// The answer pages opened by professionals, in a real headless Chromium: the short link with
// its two buttons, the answer links from the messages, a second answer, a wrong code, and
// link-preview robots (plain GETs) that must not answer for anyone.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';
import { startServer } from '../support/server.mjs';
import { MASTER, conta, eventoComConvite, linha } from './fixtures.mjs';

let server, admin, browser;

before(async () => {
  server = await startServer({ masterEmail: MASTER });
  ({ client: admin } = await conta(server, MASTER, 'Dona da Empresa'));
  // A fresh temporary profile per launch (playwright makes one).
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

// A phone-sized page; every dialog (an injected script would open one) fails the test.
async function celular() {
  const page = await browser.newPage({ viewport: { width: 360, height: 740 }, isMobile: true, hasTouch: true });
  page.on('dialog', (d) => { d.dismiss(); assert.fail(`unexpected dialog: ${d.message()}`); });
  return page;
}

test('short link: the invitation, "Sim", the confirmation, and the row is confirmado', async () => {
  const { convite } = await eventoComConvite(admin, {
    evento: { nome: 'Festa <script>alert(1)</script> & Cia' },
    profissional: { nome: 'Bruno "Bê" Lima' },
  });
  const page = await celular();
  const r = await page.goto(`${server.siteUrl}/c/${convite.codigo}`);
  assert.equal(r.status(), 200);
  const corpo = await page.textContent('body');
  assert.match(corpo, /Festa <script>alert\(1\)<\/script> & Cia/);   // shown as text
  assert.match(corpo, /Olá, Bruno "Bê" Lima!/);
  assert.match(corpo, /sáb\., 14\/06\/2031 às 19:00 até dom\., 15\/06\/2031 às 00:00/);   // São Paulo time
  assert.match(corpo, /Espaço Jardim - Rua das Flores, 10 - São Paulo/);
  assert.match(corpo, /A resposta é definitiva/);
  // Readable on a phone: nothing wider than the screen.
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
  assert.equal(await page.getByRole('button', { name: 'Não posso' }).count(), 1);

  await page.getByRole('button', { name: 'Sim', exact: true }).click();
  await page.waitForSelector('h1');
  assert.match(await page.textContent('h1'), /Presença confirmada!/);

  const row = await linha(admin, 'convites', convite.id);
  assert.equal(row.status, 'confirmado');
  assert.ok(row.respondido_em);
  await page.close();
});

test('a second answer keeps the first, and the page says so', async () => {
  const { convite } = await eventoComConvite(admin, { profissional: { nome: 'Carla Dias' } });
  const page = await celular();
  await page.goto(`${server.siteUrl}/c/${convite.codigo}`);
  await page.getByRole('button', { name: 'Não posso' }).click();
  await page.waitForSelector('h1');
  assert.match(await page.textContent('h1'), /Resposta registrada/);
  const primeira = await linha(admin, 'convites', convite.id);
  assert.equal(primeira.status, 'recusado');

  // The same page opened again shows the answer, with no buttons.
  await page.goto(`${server.siteUrl}/c/${convite.codigo}`);
  assert.match(await page.textContent('h1'), /Este convite já foi respondido/);
  assert.match(await page.textContent('body'), /Não posso[\s\S]*A resposta é definitiva/);
  assert.equal(await page.locator('button').count(), 0);

  // A form sent again (an old tab, a double tap) changes nothing.
  const outra = await fetch(`${server.url}/functions/v1/responder-convite`, {
    method: 'POST', headers: { 'content-type': 'application/x-www-form-urlencoded' },
    body: `t=${convite.token}&r=sim`,
  });
  assert.equal(outra.status, 200);
  assert.match(await outra.text(), /já foi respondido/);
  const depois = await linha(admin, 'convites', convite.id);
  assert.equal(depois.status, 'recusado');
  assert.equal(depois.respondido_em, primeira.respondido_em);
  await page.close();
});

test('answer links: a plain GET records nothing; the tap does, with the answer the link carried', async () => {
  const { convite } = await eventoComConvite(admin, { profissional: { nome: 'Diego Rocha' } });
  const link = (r) => `${server.url}/functions/v1/responder-convite?t=${convite.token}&r=${r}`;

  // What a link-preview robot or a mail scanner does: GET (and HEAD), without a key.
  for (const r of ['sim', 'nao']) {
    const get = await fetch(link(r));
    assert.equal(get.status, 200);
    assert.match(get.headers.get('content-type'), /text\/html/);
    assert.equal(get.headers.get('cache-control'), 'no-store');
    await fetch(link(r), { method: 'HEAD' });
  }
  assert.equal((await linha(admin, 'convites', convite.id)).status, 'pendente');

  // Sent by WhatsApp first: still answerable.
  await admin.from('convites').update({ status: 'enviado' }).eq('id', convite.id);
  const page = await celular();
  await page.goto(link('nao'));
  // The link's answer is the highlighted button; the token travels in the form, not a cookie.
  assert.equal(await page.getAttribute('button.principal', 'value'), 'nao');
  assert.equal(await page.getAttribute('input[name=t]', 'value'), convite.token);
  await page.click('button.principal');
  await page.waitForSelector('h1');
  assert.match(await page.textContent('h1'), /Resposta registrada/);
  assert.equal((await linha(admin, 'convites', convite.id)).status, 'recusado');
  await page.close();
});

test('a wrong code or token shows the friendly page and nothing else', async () => {
  const page = await celular();
  for (const caminho of ['/c/ZZZZ2222', '/c/%27%20or%201=1--', `/functions/v1/responder-convite?t=${'0'.repeat(48)}&r=sim`,
    '/functions/v1/responder-convite']) {
    const r = await page.goto(server.siteUrl + caminho);
    assert.equal(r.status(), 404, caminho);
    assert.match(await page.textContent('h1'), /Convite não encontrado/);
    const texto = await page.textContent('body');
    assert.doesNotMatch(texto, /error|exception|sql|stack/i);
    assert.equal(await page.locator('button').count(), 0);
  }
  // A POST with a wrong token records nothing and gets the same page.
  const post = await fetch(`${server.url}/functions/v1/responder-convite`, {
    method: 'POST', headers: { 'content-type': 'application/x-www-form-urlencoded' }, body: 't=nao-existe&r=sim',
  });
  assert.equal(post.status, 404);
  assert.match(await post.text(), /Convite não encontrado/);
  await page.close();
});

test('a POST without a valid answer asks again and records nothing', async () => {
  const { convite } = await eventoComConvite(admin, { profissional: { nome: 'Eva Nunes' } });
  const r = await fetch(`${server.siteUrl}/c/${convite.codigo}`, {
    method: 'POST', headers: { 'content-type': 'application/x-www-form-urlencoded' }, body: 'r=talvez',
  });
  assert.equal(r.status, 400);
  assert.match(await r.text(), /Escolha uma das respostas/);
  assert.equal((await linha(admin, 'convites', convite.id)).status, 'pendente');
  // A code typed by hand in lower case still finds the invitation.
  const digitado = await fetch(`${server.siteUrl}/c/${convite.codigo.toLowerCase()}`);
  assert.equal(digitado.status, 200);
  assert.match(await digitado.text(), /Casamento Souza/);
});
