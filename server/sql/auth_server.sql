-- Server-only part of the accounts: sessions, rotating refresh tokens, e-mail confirmation
-- links and failed sign-in attempts. Not part of a hosted project's schema; tarvela-server
-- applies it at every start after auth_subset.sql, so every statement may run again.
-- Only the server's own connection (the cluster owner) touches these tables: no request
-- role has any right on the schema. Tokens are stored as SHA-256 hashes, never in clear.

create schema if not exists tarvela_server;
revoke all on schema tarvela_server from public;

create table if not exists tarvela_server.migrations (
  name text primary key,
  applied_at timestamptz not null default now()
);

create table if not exists tarvela_server.sessions (
  id uuid primary key,
  user_id uuid not null references auth.users (id) on delete cascade,
  created_at timestamptz not null default now(),
  refreshed_at timestamptz not null default now()
);
create index if not exists sessions_user on tarvela_server.sessions (user_id);

-- One row per refresh token ever issued. A token is good while not revoked; using it
-- revokes it and issues its successor (parent = the used token's id). Presenting a revoked
-- token again ends the whole session.
create table if not exists tarvela_server.refresh_tokens (
  id bigserial primary key,
  token_hash bytea not null unique,
  session_id uuid not null references tarvela_server.sessions (id) on delete cascade,
  parent bigint references tarvela_server.refresh_tokens (id) on delete set null,
  revoked boolean not null default false,
  created_at timestamptz not null default now(),
  revoked_at timestamptz
);
create index if not exists refresh_tokens_session on tarvela_server.refresh_tokens (session_id);

create table if not exists tarvela_server.confirmations (
  token_hash bytea primary key,
  user_id uuid not null references auth.users (id) on delete cascade,
  created_at timestamptz not null default now(),
  expires_at timestamptz not null
);

-- Failed sign-ins, by e-mail address and by client address, for the rate limit.
create table if not exists tarvela_server.sign_in_failures (
  id bigserial primary key,
  key text not null,
  failed_at timestamptz not null default now()
);
create index if not exists sign_in_failures_key on tarvela_server.sign_in_failures (key, failed_at);

-- The login role of the request pool on the embedded cluster: it can do nothing by itself
-- and only becomes anon, authenticated or service_role for one transaction.
do $$
begin
  if not exists (select 1 from pg_roles where rolname = 'authenticator') then
    create role authenticator login noinherit;
  end if;
end
$$;
grant anon, authenticated, service_role to authenticator;
