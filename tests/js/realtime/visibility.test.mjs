// The visibility check applies a table's policies to captured rows itself (a deleted row can
// no longer be read back). For each kind of rule it must agree with what the database shows
// the same role and claims when they read the table.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { startServer } from '../support/server.mjs';

let server;
before(async () => { server = await startServer({}); });
after(async () => { await server?.stop(); });

function psql(script) {
  const r = spawnSync('psql', [`host=${join(server.dataDir, 'pg', 'run')} port=5432 user=postgres dbname=postgres`,
                               '-X', '-q', '-A', '-t', '-v', 'ON_ERROR_STOP=1'], { input: script, encoding: 'utf8' });
  if (r.status !== 0) throw new Error(r.stderr);
  return r.stdout;
}

const A = '00000000-0000-0000-0000-00000000000a';
const B = '00000000-0000-0000-0000-00000000000b';
const asUser = (sub) => ['authenticated', JSON.stringify({ sub, role: 'authenticated' })];
const anon = ['anon', JSON.stringify({ role: 'anon' })];
const service = ['service_role', JSON.stringify({ role: 'service_role' })];

// Each case: rules for table vis.t (id, dono, grupo, publico), who reads, and optionally what
// they get when they cannot even query the table.
const cases = [
  ['row security off', '', [asUser(A), anon]],
  ['row security on, no policy', 'alter table vis.t enable row level security;', [asUser(A), service]],
  ['own rows', `alter table vis.t enable row level security;
     create policy ler on vis.t for select to authenticated using (dono = auth.uid());`, [asUser(A), asUser(B), anon]],
  ['two permissive and two restrictive', `alter table vis.t enable row level security;
     create policy meus on vis.t for select to authenticated using (dono = auth.uid());
     create policy publicos on vis.t for select using (publico);
     create policy visivel on vis.t as restrictive for select using (grupo <> 'oculto');
     create policy fora_g2 on vis.t as restrictive for all using (grupo <> 'g2');`, [asUser(A), asUser(B), anon]],
  ['policy for all commands, another for updates only', `alter table vis.t enable row level security;
     create policy tudo on vis.t for all to authenticated using (grupo = 'g1') with check (true);
     create policy alterar on vis.t for update to authenticated using (true);`, [asUser(A), anon]],
  ['rule through another table, naming the column by table', `alter table vis.t enable row level security;
     create policy grupo on vis.t for select to authenticated
       using (exists (select 1 from vis.membros m where m.grupo = t.grupo and m.membro = auth.uid()));`, [asUser(A), asUser(B)]],
  ['no right to read the table', `revoke select on vis.t from authenticated;`, [asUser(A)], '{}'],
];

test('the captured-row check agrees with the database for every kind of rule', () => {
  for (const [name, rules, readers, refused] of cases) {
    psql(`drop schema if exists vis cascade; create schema vis;
      grant usage on schema vis to anon, authenticated, service_role;
      create table vis.t (id int primary key, dono uuid, grupo text, publico boolean);
      create table vis.membros (grupo text, membro uuid);
      grant select on vis.t, vis.membros to anon, authenticated, service_role;
      insert into vis.t values (1, '${A}', 'g1', false), (2, '${B}', 'g1', true), (3, '${A}', 'oculto', true),
                               (4, null, 'g2', false), (5, '${B}', 'g2', true);
      insert into vis.membros values ('g2', '${A}');
      ${rules}`);
    for (const [role, claims] of readers) {
      const out = psql(`
        select jsonb_agg(jsonb_build_object('t', 'vis.t'::regclass::oid, 'r', to_jsonb(x)) order by x.id) as rows from vis.t x \\gset
        begin;
        select set_config('role', '${role}', true), set_config('request.jwt.claims', '${claims}', true) \\g /dev/null
        ${refused ? `select '${refused}';` : `select coalesce(array_agg(id order by id), '{}') from vis.t;`}
        select coalesce(array_agg(ord order by ord), '{}') from realtime_capture.readable(:'rows') ord;
        rollback;`).trim().split('\n');
      assert.equal(out.length, 2, out.join('\n'));
      assert.equal(out[1], out[0], `${name}, ${role} ${claims}: the check gives ${out[1]}, the database ${out[0]}`);
    }
  }
});
