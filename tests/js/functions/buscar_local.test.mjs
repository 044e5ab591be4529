// "buscar-local" relaying to a fake place-search provider on loopback: the request it makes
// (key, session, text), the shapes the application reads, provider failures, and the
// answers without configuration or without a signed-in user.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { startServer } from '../support/server.mjs';
import { conta } from './fixtures.mjs';

let provedor, pedidos = [], falhar = false, server, semChave, usuario;

before(async () => {
  provedor = http.createServer((req, res) => {
    let corpo = '';
    req.on('data', (d) => { corpo += d; });
    req.on('end', () => {
      pedidos.push({ metodo: req.method, url: req.url, chave: req.headers['x-goog-api-key'],
        campos: req.headers['x-goog-fieldmask'], corpo: corpo ? JSON.parse(corpo) : null });
      res.setHeader('content-type', 'application/json');
      if (falhar) {
        res.statusCode = 403;
        res.end(JSON.stringify({ error: { code: 403, message: 'API key not valid', status: 'PERMISSION_DENIED' } }));
      } else if (req.method === 'POST' && req.url === '/v1/places:autocomplete') {
        res.end(JSON.stringify({ suggestions: [
          { placePrediction: { placeId: 'ChIJ-se', text: { text: 'Praça da Sé, São Paulo' },
            structuredFormat: { mainText: { text: 'Praça da Sé' }, secondaryText: { text: 'Sé, São Paulo - SP, Brasil' } } } },
          { queryPrediction: { text: { text: 'praça perto de mim' } } },
        ] }));
      } else if (req.method === 'GET' && req.url.startsWith('/v1/places/ChIJ-se?')) {
        res.end(JSON.stringify({ id: 'ChIJ-se', displayName: { text: 'Praça da Sé', languageCode: 'pt' },
          formattedAddress: 'Praça da Sé - Sé, São Paulo - SP, 01001-000, Brasil',
          location: { latitude: -23.5503, longitude: -46.6339 } }));
      } else {
        res.statusCode = 404;
        res.end('{}');
      }
    });
  });
  await new Promise((resolve) => provedor.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${provedor.address().port}`;
  [server, semChave] = await Promise.all([
    startServer({ args: ['--places-url', url, '--places-api-key', 'chave-de-teste'] }),
    startServer(),
  ]);
  ({ client: usuario } = await conta(server, 'colab@aurora.test', 'Colaboradora'));
});

after(async () => {
  await Promise.all([server?.stop(), semChave?.stop()]);
  await new Promise((resolve) => provedor.close(resolve));
});

async function buscar(client, body) {
  const { data, error } = await client.functions.invoke('buscar-local', { body });
  if (error) return { status: error.context.status, corpo: await error.context.json() };
  return { status: 200, corpo: data };
}

test('suggestions and details pass the text, the key and the session on, in the shapes the app reads', async () => {
  pedidos = [];
  const s = await buscar(usuario, { busca: 'Praça da S ', sessao: '1718000000000000' });
  assert.deepEqual(s.corpo, { configurado: true, sugestoes: [
    { id: 'ChIJ-se', nome: 'Praça da Sé', descricao: 'Sé, São Paulo - SP, Brasil' },
  ] });
  assert.equal(pedidos[0].chave, 'chave-de-teste');
  assert.equal(pedidos[0].corpo.input, 'Praça da S ');
  assert.equal(pedidos[0].corpo.sessionToken, '1718000000000000');

  const d = await buscar(usuario, { placeId: 'ChIJ-se', sessao: '1718000000000000' });
  assert.deepEqual(d.corpo, { configurado: true, local: {
    id: 'ChIJ-se', nome: 'Praça da Sé', endereco: 'Praça da Sé - Sé, São Paulo - SP, 01001-000, Brasil',
    lat: -23.5503, lng: -46.6339,
  } });
  const detalhe = new URL(pedidos[1].url, 'http://x');
  assert.equal(detalhe.searchParams.get('sessionToken'), '1718000000000000');
  assert.equal(pedidos[1].chave, 'chave-de-teste');
  assert.match(pedidos[1].campos, /location/);
});

test('provider failures and bad place ids come back as "erro"; nothing reaches the provider for the latter', async () => {
  falhar = true;
  try {
    const s = await buscar(usuario, { busca: 'Praça', sessao: '1' });
    assert.equal(s.status, 200);
    assert.equal(s.corpo.configurado, true);
    assert.equal(s.corpo.erro, 'A busca de lugares falhou (HTTP 403): API key not valid.');
  } finally {
    falhar = false;
  }
  pedidos = [];
  const d = await buscar(usuario, { placeId: '../../v1/places:autocomplete', sessao: '1' });
  assert.equal(d.corpo.erro, 'Identificador de lugar inválido.');
  assert.equal(pedidos.length, 0);
  const vazio = await buscar(usuario, { sessao: '1' });
  assert.equal(vazio.status, 400);
});

test('without an API key the answer is {"configurado": false}; without sign-in, 401', async () => {
  const { client } = await conta(semChave, 'outra@aurora.test', 'Outra');
  assert.deepEqual((await buscar(client, { busca: 'Praça', sessao: '1' })).corpo, { configurado: false });
  const anonimo = await buscar(server.client(), { busca: 'Praça', sessao: '1' });
  assert.equal(anonimo.status, 401);
  assert.ok(anonimo.corpo.erro);
});
