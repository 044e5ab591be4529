-- Change capture for the live row streams of the self-hosted server (not part of the
-- hosted project's schema). Run by the server at every start, after the migrations.
--
-- An AFTER row trigger on every table of publication supabase_realtime appends the change
-- (whole new row, whole old row) to realtime_capture.changes and sends NOTIFY with the id
-- of its transaction only: a row can be far larger than a notification may carry, and
-- PostgreSQL delivers one notification per transaction and channel, in commit order. The
-- server listens, takes the transaction's changes out of the log and hands each one to the
-- subscribers whose role and claims may read the row.

create schema if not exists realtime_capture;
revoke all on schema realtime_capture from public;

create table if not exists realtime_capture.changes (
    id bigserial primary key,
    tx bigint not null default txid_current(),
    relid oid not null,
    kind text not null check (kind in ('INSERT', 'UPDATE', 'DELETE')),
    record jsonb,
    old_record jsonb,
    changed_at timestamptz not null default clock_timestamp()
);
create index if not exists changes_tx on realtime_capture.changes (tx);

-- Runs as its owner, so writers need no right on the log.
create or replace function realtime_capture.capture() returns trigger
language plpgsql security definer set search_path = pg_catalog as $$
begin
    insert into realtime_capture.changes (relid, kind, record, old_record)
    values (tg_relid, tg_op,
            case when tg_op <> 'DELETE' then to_jsonb(new) end,
            case when tg_op <> 'INSERT' then to_jsonb(old) end);
    perform pg_notify('realtime_capture', txid_current()::text);
    return null;
end $$;
revoke all on function realtime_capture.capture() from public;

-- Puts the trigger on every published table and takes it off tables no longer published.
create or replace function realtime_capture.install() returns void
language plpgsql set search_path = pg_catalog as $$
declare
    t regclass;
begin
    for t in
        select format('%I.%I', schemaname, tablename)::regclass
        from pg_publication_tables where pubname = 'supabase_realtime'
    loop
        execute format('create or replace trigger realtime_capture after insert or update or delete on %s '
                       'for each row execute function realtime_capture.capture()', t);
    end loop;
    for t in
        select tg.tgrelid::regclass from pg_trigger tg
        where tg.tgname = 'realtime_capture'
          and tg.tgrelid not in (select format('%I.%I', schemaname, tablename)::regclass
                                 from pg_publication_tables where pubname = 'supabase_realtime')
    loop
        execute format('drop trigger realtime_capture on %s', t);
    end loop;
end $$;

-- Takes the changes of the given transactions out of the log, in the order of the list
-- (commit order) and, within a transaction, in the order they were made. Every change of a
-- transaction carries the time of its last change as the commit time.
create or replace function realtime_capture.take(p_txs bigint[])
returns table (id bigint, relid oid, schema_name text, table_name text, kind text,
               record jsonb, old_record jsonb, commit_timestamp text)
language sql set search_path = pg_catalog as $$
    with taken as (
        delete from realtime_capture.changes c where c.tx = any (p_txs) returning c.*
    )
    select t.id, t.relid, n.nspname::text, cl.relname::text, t.kind, t.record, t.old_record,
           to_char(max(t.changed_at) over (partition by t.tx) at time zone 'UTC',
                   'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"')
    from taken t
    join pg_class cl on cl.oid = t.relid
    join pg_namespace n on n.oid = cl.relnamespace
    order by array_position(p_txs, t.tx), t.id
$$;

-- The published table `p_schema`.`p_table`, or null.
create or replace function realtime_capture.published(p_schema text, p_table text) returns regclass
language sql stable set search_path = pg_catalog as $$
    select format('%I.%I', schemaname, tablename)::regclass
    from pg_publication_tables
    where pubname = 'supabase_realtime' and schemaname = p_schema and tablename = p_table
$$;

-- What role `p_role` may see of a table: readable columns in attribute order with their
-- type names, and the primary key columns.
create or replace function realtime_capture.shape(p_role text, p_rel regclass)
returns table (columns jsonb, primary_key jsonb)
language sql stable set search_path = pg_catalog as $$
    select coalesce((select jsonb_agg(jsonb_build_array(a.attname, t.typname) order by a.attnum)
                     from pg_attribute a join pg_type t on t.oid = a.atttypid
                     where a.attrelid = p_rel and a.attnum > 0 and not a.attisdropped
                       and has_column_privilege(p_role, p_rel, a.attnum, 'SELECT')), '[]'),
           coalesce((select jsonb_agg(a.attname order by k.ord)
                     from pg_index i
                     cross join unnest(i.indkey) with ordinality k(attnum, ord)
                     join pg_attribute a on a.attrelid = i.indrelid and a.attnum = k.attnum
                     where i.indrelid = p_rel and i.indisprimary), '[]')
$$;

-- The value of a filter `column=eq.value` converted to the column's type and rendered as
-- JSON the way to_jsonb renders that column in a captured row. Fails when the column does
-- not exist or the value does not convert.
create or replace function realtime_capture.filter_value(p_rel regclass, p_column text, p_value text)
returns jsonb
language plpgsql stable set search_path = pg_catalog as $$
declare
    v_type text;
    v_result jsonb;
begin
    select format_type(a.atttypid, a.atttypmod) into v_type
    from pg_attribute a
    where a.attrelid = p_rel and a.attname = p_column and a.attnum > 0 and not a.attisdropped;
    if v_type is null then
        raise exception 'column "%" does not exist in %', p_column, p_rel;
    end if;
    execute format('select to_jsonb($1::%s)', v_type) into v_result using p_value;
    return v_result;
end $$;

-- Which of `p_rows` (a JSON array of {"t": table oid, "r": row}) the current role and JWT
-- claims may read, as the ordinal positions (1-based) of the readable ones. The server calls
-- it in a transaction switched to the subscriber's role and claims, as for a REST request.
--
-- The row is judged as it was captured, not as it is now: a deleted row no longer exists,
-- and a row changed again since must be judged on the version being sent. So the table's
-- SELECT policies are applied to the captured values with the rules the database applies
-- to a query: the column privileges, row security on or off, roles that bypass it,
-- permissive policies combined with OR and restrictive ones with AND.
create or replace function realtime_capture.readable(p_rows jsonb)
returns setof integer
language plpgsql stable set search_path = pg_catalog, public as $$
declare
    v_rel oid;
    v_name text;
    v_rls boolean;
    v_force boolean;
    v_owner oid;
    v_bypass boolean;
    v_permissive text;
    v_restrictive text;
begin
    select r.rolbypassrls or r.rolsuper into v_bypass from pg_roles r where r.rolname = current_user;
    for v_rel in select distinct (e ->> 't')::oid from jsonb_array_elements(p_rows) e loop
        if not has_any_column_privilege(v_rel, 'SELECT') then
            continue;
        end if;
        select c.relname, c.relrowsecurity, c.relforcerowsecurity, c.relowner
          into v_name, v_rls, v_force, v_owner
          from pg_class c where c.oid = v_rel;
        if not v_rls or v_bypass or (pg_has_role(v_owner, 'USAGE') and not v_force) then
            v_permissive := 'true';
            v_restrictive := 'true';
        else
            select string_agg('(' || coalesce(pg_get_expr(p.polqual, p.polrelid), 'false') || ')', ' or ')
                       filter (where p.polpermissive),
                   string_agg('(' || coalesce(pg_get_expr(p.polqual, p.polrelid), 'true') || ')', ' and ')
                       filter (where not p.polpermissive)
              into v_permissive, v_restrictive
              from pg_policy p
             where p.polrelid = v_rel and p.polcmd in ('r', '*')
               and (p.polroles = '{0}' or exists (select 1 from unnest(p.polroles) pr where pg_has_role(pr, 'USAGE')));
        end if;
        if v_permissive is null then
            continue;  -- row security on and no policy lets this role read
        end if;
        -- The alias is the table's own name, so policies that name the table's columns
        -- through it read the captured row.
        return query execute format(
            'select x.ord::integer from jsonb_array_elements($1) with ordinality x(e, ord), '
            'lateral jsonb_populate_record(null::%s, x.e -> ''r'') as %I '
            'where (x.e ->> ''t'')::oid = $2 and (%s) and (%s)',
            v_rel::regclass, v_name, v_permissive, coalesce(v_restrictive, 'true'))
            using p_rows, v_rel;
    end loop;
end $$;

-- Only the visibility check is for the request roles; everything else is the server's.
revoke all on all functions in schema realtime_capture from public;
grant usage on schema realtime_capture to anon, authenticated, service_role;
grant execute on function realtime_capture.readable(jsonb) to anon, authenticated, service_role;

do $$ begin perform realtime_capture.install(); end $$;
