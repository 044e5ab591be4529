-- Every account gets, when it is created, its application profile (role "colaborador", the
-- name given at sign-up) and its professional record ("ficha"), linked by perfil_id.
-- Run again, this file also gives a profile to every account that lacks one and a record to
-- every profile that lacks one (accounts made before it, records deleted by hand).

-- The auth service inserts accounts with its own role, which may not write the application's
-- tables: the function runs as its owner.
create or replace function privado.nova_conta() returns trigger
language plpgsql security definer
set search_path = ''
as $$
begin
  insert into public.perfis (id, email, nome, papel)
  values (new.id, new.email, nullif(btrim(new.raw_user_meta_data ->> 'nome'), ''), 'colaborador')
  on conflict (id) do nothing;

  insert into public.profissionais (nome, email, perfil_id)
  select coalesce(nullif(btrim(p.nome), ''), p.email, 'Sem nome'), lower(btrim(p.email)), p.id
  from public.perfis p
  where p.id = new.id
    and not exists (select 1 from public.profissionais pr where pr.perfil_id = p.id);
  return new;
end
$$;
revoke all on function privado.nova_conta() from public, anon, authenticated;

create or replace trigger perfis_nova_conta
  after insert on auth.users
  for each row execute function privado.nova_conta();

-- A profile shows the account's current e-mail.
create or replace function privado.conta_email() returns trigger
language plpgsql security definer
set search_path = ''
as $$
begin
  update public.perfis set email = new.email
  where id = new.id and email is distinct from new.email;
  return new;
end
$$;
revoke all on function privado.conta_email() from public, anon, authenticated;

create or replace trigger perfis_email_da_conta
  after update of email on auth.users
  for each row execute function privado.conta_email();

-- Accounts and profiles that predate the triggers.
insert into public.perfis (id, email, nome, papel)
select u.id, u.email, nullif(btrim(u.raw_user_meta_data ->> 'nome'), ''), 'colaborador'
from auth.users u
on conflict (id) do nothing;

insert into public.profissionais (nome, email, perfil_id)
select coalesce(nullif(btrim(p.nome), ''), p.email, 'Sem nome'), lower(btrim(p.email)), p.id
from public.perfis p
where not exists (select 1 from public.profissionais pr where pr.perfil_id = p.id);
