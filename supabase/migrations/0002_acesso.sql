-- Who reads and writes what. Requests arrive as the role anon (no session) or authenticated
-- (a signed-in user, whose id is auth.uid()); the server's own services run as service_role
-- or as the owner and are not limited here.
--
-- An administrator (role "admin", or the master user) reads and writes everything, except
-- that profiles follow the accounts: nobody creates or deletes them by hand, and only the
-- name and the role are ever changed. A collaborator reads his or her own profile, the
-- events he or she coordinates with their checklist items and the equipment catalogue, may
-- add checklist items and tick their marks on those events, and nothing else. Anonymous
-- requests read nothing.

-- Whether a profile (an account) is the master's: the account's e-mail, in lower case, is
-- the configured master e-mail. The account's e-mail is the auth service's own, which no
-- request can edit.
create or replace function privado.perfil_eh_master(perfil uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select exists (
    select 1
    from auth.users u
    join privado.configuracao c on c.chave = 'master_email'
    where u.id = perfil
      and lower(u.email) = lower(btrim(c.valor))
  )
$$;
revoke all on function privado.perfil_eh_master(uuid) from public, anon;
grant execute on function privado.perfil_eh_master(uuid) to authenticated, service_role;

-- The signed-in user is the master.
create or replace function public.eh_master() returns boolean
language sql stable security definer
set search_path = ''
as $$
  select privado.perfil_eh_master(auth.uid())
$$;

-- The signed-in user is an administrator: role "admin", or the master whatever the role.
create or replace function public.eh_admin() returns boolean
language sql stable security definer
set search_path = ''
as $$
  select public.eh_master()
      or exists (select 1 from public.perfis p where p.id = auth.uid() and p.papel = 'admin')
$$;

-- Only the master changes roles, and never the master's own: the master stays an
-- administrator whatever the screens send. The rule holds for users' requests (roles anon
-- and authenticated); the server's own services and the operator are not limited. The
-- trigger functions below are not security definer, so current_user is the requester.
create or replace function privado.perfis_papel() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  if new.papel is distinct from old.papel and current_user in ('anon', 'authenticated') then
    if not public.eh_master() then
      raise exception 'Somente o usuário master pode mudar a função de um usuário.'
        using errcode = '42501';
    end if;
    if privado.perfil_eh_master(old.id) then
      raise exception 'A função do usuário master não pode ser mudada.'
        using errcode = '42501';
    end if;
  end if;
  return new;
end
$$;

create or replace trigger perfis_papel
  before update on public.perfis
  for each row execute function privado.perfis_papel();

-- A collaborator may only tick the two marks of an item; the item itself, its creation time
-- and the marks' times are not his or hers to write. This trigger's name sorts before
-- checklist_itens_marcas, so it sees the row as the request sent it and the marks' times
-- are stamped afterwards.
create or replace function privado.checklist_itens_acesso() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  if current_user not in ('anon', 'authenticated') or public.eh_admin() then
    return new;
  end if;
  if tg_op = 'INSERT' then
    new.criado_em := now();
    new.entrada_em := null;
    new.saida_em := null;
  elsif (to_jsonb(new) - array['entrada_ok', 'saida_ok', 'entrada_em', 'saida_em'])
        is distinct from (to_jsonb(old) - array['entrada_ok', 'saida_ok', 'entrada_em', 'saida_em']) then
    raise exception 'Colaboradores só podem marcar a entrada e a saída dos itens do checklist.'
      using errcode = '42501';
  end if;
  return new;
end
$$;

create or replace trigger checklist_itens_acesso
  before insert or update on public.checklist_itens
  for each row execute function privado.checklist_itens_acesso();

-- Table privileges as on a hosted project, made explicit so the policies alone decide.
-- Profiles are read, renamed and given roles; nothing else.
grant select, insert, update, delete on table
  public.eventos, public.profissionais, public.categorias, public.profissional_categorias,
  public.evento_vagas, public.convites, public.checklist_itens, public.equipamentos
  to authenticated, service_role;
revoke insert, update, delete on table public.perfis from anon, authenticated;
grant select on table public.perfis to authenticated;
grant update (nome, papel) on table public.perfis to authenticated;
grant select, insert, update, delete on table public.perfis to service_role;

alter table public.perfis enable row level security;
alter table public.eventos enable row level security;
alter table public.profissionais enable row level security;
alter table public.categorias enable row level security;
alter table public.profissional_categorias enable row level security;
alter table public.evento_vagas enable row level security;
alter table public.convites enable row level security;
alter table public.checklist_itens enable row level security;
alter table public.equipamentos enable row level security;

-- "(select ...)" lets the planner evaluate the helper once per statement, not per row.

drop policy if exists perfis_ler on public.perfis;
create policy perfis_ler on public.perfis for select to authenticated
  using (id = (select auth.uid()) or (select public.eh_admin()));
drop policy if exists perfis_alterar on public.perfis;
create policy perfis_alterar on public.perfis for update to authenticated
  using ((select public.eh_admin())) with check ((select public.eh_admin()));

drop policy if exists eventos_ler on public.eventos;
create policy eventos_ler on public.eventos for select to authenticated
  using (coordenador_id = (select auth.uid()) or (select public.eh_admin()));
drop policy if exists eventos_admin on public.eventos;
create policy eventos_admin on public.eventos for all to authenticated
  using ((select public.eh_admin())) with check ((select public.eh_admin()));

drop policy if exists checklist_itens_ler on public.checklist_itens;
create policy checklist_itens_ler on public.checklist_itens for select to authenticated
  using ((select public.eh_admin())
         or evento_id in (select e.id from public.eventos e where e.coordenador_id = (select auth.uid())));
drop policy if exists checklist_itens_incluir on public.checklist_itens;
create policy checklist_itens_incluir on public.checklist_itens for insert to authenticated
  with check ((select public.eh_admin())
              or evento_id in (select e.id from public.eventos e where e.coordenador_id = (select auth.uid())));
drop policy if exists checklist_itens_marcar on public.checklist_itens;
create policy checklist_itens_marcar on public.checklist_itens for update to authenticated
  using ((select public.eh_admin())
         or evento_id in (select e.id from public.eventos e where e.coordenador_id = (select auth.uid())))
  with check ((select public.eh_admin())
              or evento_id in (select e.id from public.eventos e where e.coordenador_id = (select auth.uid())));
drop policy if exists checklist_itens_excluir on public.checklist_itens;
create policy checklist_itens_excluir on public.checklist_itens for delete to authenticated
  using ((select public.eh_admin()));

drop policy if exists equipamentos_ler on public.equipamentos;
create policy equipamentos_ler on public.equipamentos for select to authenticated
  using (true);
drop policy if exists equipamentos_admin on public.equipamentos;
create policy equipamentos_admin on public.equipamentos for all to authenticated
  using ((select public.eh_admin())) with check ((select public.eh_admin()));

do $$
declare
  tabela text;
begin
  foreach tabela in array array['profissionais', 'categorias', 'profissional_categorias',
      'evento_vagas', 'convites']
  loop
    execute format('drop policy if exists %I on public.%I', tabela || '_admin', tabela);
    execute format('create policy %I on public.%I for all to authenticated '
                   'using ((select public.eh_admin())) with check ((select public.eh_admin()))',
                   tabela || '_admin', tabela);
  end loop;
end
$$;
