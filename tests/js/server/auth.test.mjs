// Accounts through the official client: sign-up with and without confirmation, sign-in,
// refresh-token rotation, sign-out, the current user, and the hosted error shapes.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from '../support/server.mjs';

let open;      // confirmation off (default)
let confirm;   // --confirm-email

before(async () => {
  [open, confirm] = await Promise.all([
    startServer({ masterEmail: 'dono@empresa.com.br', args: ['--sign-in-max-attempts', '3'] }),
    startServer({ confirmEmail: true }),
  ]);
});
after(async () => { await Promise.all([open?.stop(), confirm?.stop()]); });

test('sign-up without confirmation opens a session and keeps the name', async () => {
  const supabase = open.client();
  const { data, error } = await supabase.auth.signUp({
    email: ' Ana@Example.com ', password: 'segredo123', options: { data: { nome: 'Ana Souza' } },
  });
  assert.equal(error, null);
  assert.ok(data.session?.access_token);
  assert.equal(data.user.email, 'ana@example.com');
  assert.equal(data.user.user_metadata.nome, 'Ana Souza');
  assert.ok(data.user.email_confirmed_at);
  const { data: me, error: meError } = await supabase.auth.getUser();
  assert.equal(meError, null);
  assert.equal(me.user.id, data.user.id);

  // Same address again (any case): the hosted message.
  const again = await open.client().auth.signUp({ email: 'ANA@example.com', password: 'outrasenha1' });
  assert.equal(again.error?.status, 422);
  assert.equal(again.error?.code, 'user_already_exists');
  assert.equal(again.error?.message, 'User already registered');
});

test('sign-up input errors', async (t) => {
  const cases = [
    { email: 'sem-arroba', password: 'segredo123', status: 400, code: 'validation_failed', message: 'Unable to validate email address: invalid format' },
    { email: 'curta@example.com', password: '12345', status: 422, code: 'weak_password', message: 'Password should be at least 6 characters.' },
    { email: 'vazia@example.com', password: '', status: 400, code: 'validation_failed', message: 'Signup requires a valid password' },
  ];
  for (const c of cases) {
    await t.test(c.code + ' ' + c.email, async () => {
      const { data, error } = await open.client().auth.signUp({ email: c.email, password: c.password });
      assert.equal(data.session, null);
      assert.equal(error?.status, c.status);
      assert.equal(error?.code, c.code);
      assert.equal(error?.message, c.message);
    });
  }
});

test('password sign-in: good and bad password, unknown address, rate limit', async () => {
  const email = 'bruno@example.com';
  await open.client().auth.signUp({ email, password: 'segredo123', options: { data: { nome: 'Bruno' } } });

  const good = await open.client().auth.signInWithPassword({ email, password: 'segredo123' });
  assert.equal(good.error, null);
  assert.ok(good.data.session.refresh_token);

  for (const [address, password] of [[email, 'errada123'], ['ninguem@example.com', 'segredo123']]) {
    const bad = await open.client().auth.signInWithPassword({ email: address, password });
    assert.equal(bad.data.session, null);
    assert.equal(bad.error.status, 400);
    assert.equal(bad.error.code, 'invalid_credentials');
    assert.equal(bad.error.message, 'Invalid login credentials');
  }
  // Three failures per account in the window (this server's setting): the next is refused
  // even with the right password.
  await open.client().auth.signInWithPassword({ email, password: 'errada456' });
  await open.client().auth.signInWithPassword({ email, password: 'errada789' });
  const limited = await open.client().auth.signInWithPassword({ email, password: 'segredo123' });
  assert.equal(limited.error?.status, 429);
  assert.equal(limited.error?.code, 'over_request_rate_limit');
});

test('refresh rotates the token and a used token is refused', async () => {
  const email = 'carla@example.com';
  const { data } = await open.client().auth.signUp({ email, password: 'segredo123' });
  const first = data.session.refresh_token;

  const supabase = open.client();
  const r1 = await supabase.auth.refreshSession({ refresh_token: first });
  assert.equal(r1.error, null);
  assert.notEqual(r1.data.session.refresh_token, first);

  const reuse = await open.client().auth.refreshSession({ refresh_token: first });
  assert.equal(reuse.error?.status, 400);
  assert.equal(reuse.error?.code, 'refresh_token_already_used');
  assert.equal(reuse.error?.message, 'Invalid Refresh Token: Already Used');

  // Reuse ends the session: its newest token is dead too.
  const after = await open.client().auth.refreshSession({ refresh_token: r1.data.session.refresh_token });
  assert.equal(after.error?.code, 'refresh_token_not_found');

  const unknown = await open.client().auth.refreshSession({ refresh_token: 'nao-existe' });
  assert.equal(unknown.error?.code, 'refresh_token_not_found');
  assert.equal(unknown.error?.message, 'Invalid Refresh Token: Refresh Token Not Found');
});

test('sign-out ends the session on the server', async () => {
  const email = 'davi@example.com';
  await open.client().auth.signUp({ email, password: 'segredo123' });
  const supabase = open.client();
  const { data } = await supabase.auth.signInWithPassword({ email, password: 'segredo123' });
  const { access_token, refresh_token } = data.session;
  assert.equal((await supabase.auth.signOut()).error, null);

  const user = await open.fetch('/auth/v1/user', { headers: { Authorization: `Bearer ${access_token}`, 'X-Supabase-Api-Version': '2024-01-01' } });
  assert.equal(user.status, 403);
  assert.deepEqual(await user.json(), { code: 'session_not_found', message: 'Session from session_id claim in JWT does not exist' });
  const refresh = await open.client().auth.refreshSession({ refresh_token });
  assert.equal(refresh.error?.code, 'refresh_token_not_found');
});

test('current user needs a valid bearer token', async () => {
  const noBearer = await open.fetch('/auth/v1/user');
  assert.equal(noBearer.status, 401);
  const legacy = await noBearer.json();
  assert.equal(legacy.code, 401);
  assert.equal(legacy.error_code, 'no_authorization');
  assert.equal(legacy.msg, 'This endpoint requires a valid Bearer token');

  const forged = await open.fetch('/auth/v1/user', {
    headers: { Authorization: 'Bearer eyJhbGciOiJub25lIn0.eyJzdWIiOiJ4In0.', 'X-Supabase-Api-Version': '2024-01-01' },
  });
  assert.equal(forged.status, 403);
  assert.equal((await forged.json()).code, 'bad_jwt');
});

test('with confirmation on: no session, an e-mail with the link, then sign-in works', async () => {
  const email = 'elisa@example.com';
  const supabase = confirm.client();
  const { data, error } = await supabase.auth.signUp({ email, password: 'segredo123', options: { data: { nome: 'Elisa' } } });
  assert.equal(error, null);
  assert.equal(data.session, null);
  assert.equal(data.user.email, email);
  assert.ok(data.user.confirmation_sent_at);
  assert.equal(data.user.email_confirmed_at, undefined);

  const early = await confirm.client().auth.signInWithPassword({ email, password: 'segredo123' });
  assert.equal(early.error?.code, 'email_not_confirmed');
  assert.equal(early.error?.message, 'Email not confirmed');

  const mails = (await confirm.outbox()).filter((m) => m.to === email);
  assert.equal(mails.length, 1);
  const link = mails[0].text.match(/http\S+/)[0];
  assert.ok(link.startsWith(confirm.url + '/auth/v1/verify?'));
  const opened = await fetch(link, { redirect: 'manual' });  // no apikey: it comes from an e-mail
  assert.equal(opened.status, 303);
  assert.equal(opened.headers.get('location'), confirm.siteUrl);
  // A link works once.
  const twice = await fetch(link, { redirect: 'manual' });
  assert.match(twice.headers.get('location'), /error_code=otp_expired/);

  const signIn = await confirm.client().auth.signInWithPassword({ email, password: 'segredo123' });
  assert.equal(signIn.error, null);
  assert.ok(signIn.data.user.email_confirmed_at);

  // Signing up a confirmed address again reveals nothing: a made-up user without identities.
  const again = await confirm.client().auth.signUp({ email, password: 'outrasenha1' });
  assert.equal(again.error, null);
  assert.equal(again.data.session, null);
  assert.deepEqual(again.data.user.identities, []);
  assert.notEqual(again.data.user.id, signIn.data.user.id);
});

test('malformed bodies get a JSON error and change nothing', async (t) => {
  const cases = [
    ['not json', '{"email":'],
    ['invalid UTF-8', Buffer.from([0x7b, 0x22, 0x65, 0xff, 0xfe, 0x22, 0x7d])],
    ['array', '[1,2]'],
  ];
  for (const [name, body] of cases) {
    await t.test(name, async () => {
      const r = await open.fetch('/auth/v1/signup', {
        method: 'POST', body, headers: { 'Content-Type': 'application/json', 'X-Supabase-Api-Version': '2024-01-01' },
      });
      assert.equal(r.status, 400);
      assert.equal((await r.json()).code, 'bad_json');
    });
  }
});
