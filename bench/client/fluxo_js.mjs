// The peer of the stream benchmark: the same live list of `profissionais` (ordered by nome)
// kept by the official JS client, the way the official mobile client's stream keeps it:
// subscribe, load in pages, then replace/append/remove by primary key and re-sort on every
// change. Prints one JSON line per event on stdout:
//   {"pronto": <ms to the first complete list>, "linhas": n, "rssMb": ..., "maxRssMb": ...}
//   {"visto": "<nome>", "t": <wall-clock ms, fractional>}   (each name that entered the list)
// Arguments: url anonKey email password.
import { createRequire } from 'node:module';
import { join } from 'node:path';

const require = createRequire(join(process.env.TARVELA_JS_DIR, 'package.json'));
const { createClient } = require('@supabase/supabase-js');

const [url, anonKey, email, password] = process.argv.slice(2);
const agora = () => performance.timeOrigin + performance.now();
const saida = (obj) => process.stdout.write(JSON.stringify(obj) + '\n');

const supabase = createClient(url, anonKey, { auth: { persistSession: false, autoRefreshToken: false } });
const { error: erroLogin } = await supabase.auth.signInWithPassword({ email, password });
if (erroLogin) throw erroLogin;

const t0 = agora();
let linhas = [];
let carregado = false;
const pendentes = [];
const ordenar = () => linhas.sort((a, b) => (a.nome < b.nome ? -1 : a.nome > b.nome ? 1 : 0));
const aplicar = (p) => {
  if (p.eventType === 'DELETE') {
    const i = linhas.findIndex((r) => r.id === p.old.id);
    if (i >= 0) linhas.splice(i, 1);
    return;
  }
  const i = linhas.findIndex((r) => r.id === p.new.id);
  if (i >= 0) linhas[i] = p.new; else linhas.push(p.new);
  ordenar();
  saida({ visto: p.new.nome, t: agora() });
};

await new Promise((resolve, reject) => {
  supabase.channel('bench-profissionais')
    .on('postgres_changes', { event: '*', schema: 'public', table: 'profissionais' }, (p) => {
      if (!carregado) pendentes.push(p); else aplicar(p);
    })
    .subscribe((status, err) => {
      if (status === 'SUBSCRIBED') resolve();
      else if (status === 'CHANNEL_ERROR' || status === 'TIMED_OUT') reject(err ?? new Error(status));
    });
});

for (let inicio = 0; ; inicio += 1000) {
  const { data, error } = await supabase.from('profissionais').select('*')
    .order('nome', { ascending: true }).order('id', { ascending: true })
    .range(inicio, inicio + 999);
  if (error) throw error;
  linhas.push(...data);
  if (data.length < 1000) break;
}
carregado = true;
for (const p of pendentes) aplicar(p);
ordenar();
const mem = process.memoryUsage();
saida({ pronto: agora() - t0, linhas: linhas.length, rssMb: mem.rss / 1048576,
        maxRssMb: process.resourceUsage().maxRSS / 1024 });
