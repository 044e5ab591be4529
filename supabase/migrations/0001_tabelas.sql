-- Tables, keys, references and the values the database fills in by itself.
-- Runs unchanged on a hosted project and on tarvela-server; every statement may run again.

create schema if not exists extensions;
create extension if not exists pgcrypto with schema extensions;

-- Settings and helpers that no request may read or call through the REST interface.
create schema if not exists privado;
revoke all on schema privado from public, anon;

-- Deployment settings. The one setting today is 'master_email': the address of the master
-- user, who is always an administrator and the only one who may change roles.
-- tarvela-server writes it at every start from its --master-email; on a hosted project the
-- operator runs, once, in the SQL editor:
--   insert into privado.configuracao (chave, valor) values ('master_email', 'dono@empresa.com.br')
--     on conflict (chave) do update set valor = excluded.valor;
create table if not exists privado.configuracao (
  chave text primary key,
  valor text not null
);
-- Explicitly from the request roles too, in case a project grants them new tables by default.
revoke all on table privado.configuracao from public, anon, authenticated;

-- Unguessable secrets (answer links, calendar feeds): 192 random bits as 48 hex digits,
-- safe in a URL without encoding.
create or replace function privado.novo_token() returns text
language sql volatile
set search_path = ''
as $$
  select encode(extensions.gen_random_bytes(24), 'hex')
$$;

-- Short code of an invitation's short link: 8 characters of an alphabet without the
-- look-alikes 0/O, 1/I/L, so it is easy to read and type (31^8, about 8.5e11 codes).
-- Random bytes at or above 248 are discarded so every letter is equally likely.
-- A code already in use is drawn again; the unique constraint stays the final guard.
create or replace function privado.novo_codigo() returns text
language plpgsql volatile security definer
set search_path = ''
as $$
declare
  alfabeto constant text := '23456789ABCDEFGHJKMNPQRSTUVWXYZ';
  novo text;
  b int;
begin
  loop
    novo := '';
    while length(novo) < 8 loop
      b := get_byte(extensions.gen_random_bytes(1), 0);
      if b < 248 then
        novo := novo || substr(alfabeto, b % 31 + 1, 1);
      end if;
    end loop;
    exit when not exists (select 1 from public.convites c where c.codigo = novo);
  end loop;
  return novo;
end
$$;

-- Column defaults run as the inserting role: it needs the schema and the two generators,
-- never the settings table.
grant usage on schema privado to authenticated, service_role;
revoke all on function privado.novo_token(), privado.novo_codigo() from public, anon;
grant execute on function privado.novo_token(), privado.novo_codigo() to authenticated, service_role;

-- One application user per account; deleting the account removes it.
create table if not exists public.perfis (
  id uuid primary key references auth.users (id) on delete cascade,
  nome text,
  email text,
  papel text not null default 'colaborador'
    constraint perfis_papel_check check (papel in ('admin', 'colaborador')),
  token_agenda text not null default privado.novo_token()
    constraint perfis_token_agenda_key unique
);

create table if not exists public.eventos (
  id uuid primary key default gen_random_uuid(),
  nome text not null,
  local text not null,
  inicio timestamptz not null,
  termino timestamptz not null,
  qtd_profissionais integer not null default 0,
  observacoes text,
  coordenador_id uuid references public.perfis (id) on delete set null,
  local_endereco text,
  local_place_id text,
  local_lat double precision,
  local_lng double precision,
  constraint eventos_periodo_check check (termino > inicio)
);
create index if not exists eventos_inicio_idx on public.eventos (inicio);
create index if not exists eventos_coordenador_id_idx on public.eventos (coordenador_id);

-- A freelance professional. Deleting the linked account keeps the record (its invitations
-- and payments are history); one record at most per account.
create table if not exists public.profissionais (
  id uuid primary key default gen_random_uuid(),
  nome text not null,
  cpf text constraint profissionais_cpf_key unique,
  rg text,
  data_nascimento date,
  endereco text,
  placa_veiculo text,
  telefone text,
  email text,
  ativo boolean not null default true,
  observacoes text,
  perfil_id uuid constraint profissionais_perfil_id_key unique
    references public.perfis (id) on delete set null
);
create index if not exists profissionais_nome_idx on public.profissionais (nome);

create table if not exists public.categorias (
  id uuid primary key default gen_random_uuid(),
  nome text not null constraint categorias_nome_key unique
);

create table if not exists public.profissional_categorias (
  profissional_id uuid not null references public.profissionais (id) on delete cascade,
  categoria_id uuid not null references public.categorias (id) on delete cascade,
  primary key (profissional_id, categoria_id)
);
create index if not exists profissional_categorias_categoria_id_idx
  on public.profissional_categorias (categoria_id);

create table if not exists public.evento_vagas (
  evento_id uuid not null references public.eventos (id) on delete cascade,
  categoria_id uuid not null references public.categorias (id) on delete cascade,
  quantidade integer not null constraint evento_vagas_quantidade_check check (quantidade > 0),
  primary key (evento_id, categoria_id)
);
create index if not exists evento_vagas_categoria_id_idx on public.evento_vagas (categoria_id);

-- Deleting a category keeps the invitations made for it (they lose the category only).
create table if not exists public.convites (
  id uuid primary key default gen_random_uuid(),
  evento_id uuid not null references public.eventos (id) on delete cascade,
  profissional_id uuid not null references public.profissionais (id) on delete cascade,
  categoria_id uuid references public.categorias (id) on delete set null,
  status text not null default 'pendente'
    constraint convites_status_check
    check (status in ('pendente', 'enviado', 'confirmado', 'recusado')),
  token text not null default privado.novo_token() constraint convites_token_key unique,
  codigo text not null default privado.novo_codigo() constraint convites_codigo_key unique,
  valor_freela numeric constraint convites_valor_freela_check check (valor_freela >= 0),
  pago boolean not null default false,
  pago_em timestamptz,
  enviado_em timestamptz,
  respondido_em timestamptz,
  constraint convites_evento_id_profissional_id_key unique (evento_id, profissional_id)
);
create index if not exists convites_profissional_id_idx on public.convites (profissional_id);
create index if not exists convites_categoria_id_idx on public.convites (categoria_id);

create table if not exists public.equipamentos (
  id uuid primary key default gen_random_uuid(),
  nome text not null,
  categoria text,
  codigo text
);

-- An item keeps its own description and quantity: deleting the catalogue entry only
-- unlinks it.
create table if not exists public.checklist_itens (
  id uuid primary key default gen_random_uuid(),
  evento_id uuid not null references public.eventos (id) on delete cascade,
  descricao text not null,
  quantidade integer not null default 1
    constraint checklist_itens_quantidade_check check (quantidade > 0),
  equipamento_id uuid references public.equipamentos (id) on delete set null,
  entrada_ok boolean not null default false,
  entrada_em timestamptz,
  saida_ok boolean not null default false,
  saida_em timestamptz,
  criado_em timestamptz not null default now()
);
create index if not exists checklist_itens_evento_id_idx
  on public.checklist_itens (evento_id, criado_em);

-- entrada_em / saida_em follow their marks: ticking stamps the moment, unticking clears it,
-- and nobody writes them otherwise. An insert may bring its own time with a ticked mark
-- (imported history); without one the moment of the insert is used.
create or replace function privado.checklist_itens_marcas() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  if tg_op = 'INSERT' then
    new.entrada_em := case when new.entrada_ok then coalesce(new.entrada_em, now()) end;
    new.saida_em := case when new.saida_ok then coalesce(new.saida_em, now()) end;
    return new;
  end if;
  if new.entrada_ok is distinct from old.entrada_ok then
    new.entrada_em := case when new.entrada_ok then now() end;
  else
    new.entrada_em := old.entrada_em;
  end if;
  if new.saida_ok is distinct from old.saida_ok then
    new.saida_em := case when new.saida_ok then now() end;
  else
    new.saida_em := old.saida_em;
  end if;
  new.criado_em := old.criado_em;
  return new;
end
$$;

create or replace trigger checklist_itens_marcas
  before insert or update on public.checklist_itens
  for each row execute function privado.checklist_itens_marcas();

-- pago_em is the moment an amount was marked paid, and is cleared when unmarked.
create or replace function privado.convites_pago_em() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  if tg_op = 'INSERT' then
    new.pago_em := case when new.pago then coalesce(new.pago_em, now()) end;
  elsif new.pago is distinct from old.pago then
    new.pago_em := case when new.pago then now() end;
  else
    new.pago_em := old.pago_em;
  end if;
  return new;
end
$$;

create or replace trigger convites_pago_em
  before insert or update on public.convites
  for each row execute function privado.convites_pago_em();

-- Live streams: every table sends its changes, and deletes carry the whole old row so that
-- streams filtered by a column other than the key (an event's invitations or checklist)
-- see them.
alter table public.perfis replica identity full;
alter table public.eventos replica identity full;
alter table public.profissionais replica identity full;
alter table public.categorias replica identity full;
alter table public.profissional_categorias replica identity full;
alter table public.evento_vagas replica identity full;
alter table public.convites replica identity full;
alter table public.checklist_itens replica identity full;
alter table public.equipamentos replica identity full;

do $$
declare
  tabela text;
begin
  if not exists (select 1 from pg_publication where pubname = 'supabase_realtime') then
    create publication supabase_realtime;
  end if;
  if exists (select 1 from pg_publication where pubname = 'supabase_realtime' and puballtables) then
    return;
  end if;
  foreach tabela in array array['perfis', 'eventos', 'profissionais', 'categorias',
      'profissional_categorias', 'evento_vagas', 'convites', 'checklist_itens', 'equipamentos']
  loop
    if not exists (select 1 from pg_publication_tables
                   where pubname = 'supabase_realtime' and schemaname = 'public'
                     and tablename = tabela) then
      execute format('alter publication supabase_realtime add table public.%I', tabela);
    end if;
  end loop;
end
$$;
