#!/usr/bin/env bash
# The run command: installs what is missing, builds tarvela-server and the application, starts
# the server on the per-user data folder ($XDG_DATA_HOME/tarvela-server) with the demonstration
# data, prints the address, the publishable key and the demonstration sign-ins, and opens the
# application against it (on a virtual display when the machine has none). Closing the window
# or Ctrl-C stops both.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${TARVELA_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target tarvela-server tarvela

data="${XDG_DATA_HOME:-$HOME/.local/share}/tarvela-server"
mkdir -p "$data"
# As root the embedded PostgreSQL runs as the unprivileged "postgres" account, which must be
# able to pass through the folders above the data folder: it is given search permission on
# them, for itself only (an ACL entry, not listing and not for other users).
if [ "$(id -u)" = 0 ]; then
  caminho=()
  dir=$(dirname "$data")
  while [ "$dir" != / ]; do caminho=("$dir" "${caminho[@]}"); dir=$(dirname "$dir"); done
  # From the top down: a folder can only be tested once the ones above it can be passed.
  for dir in "${caminho[@]}"; do
    if ! runuser -u postgres -- test -x "$dir"; then
      echo "run: a conta postgres recebe permissão de passagem em $dir (setfacl -m u:postgres:x)"
      setfacl -m u:postgres:x "$dir"
    fi
  done
fi

args=(--data-dir "$data" --demo)
# The demonstration master account, unless the data folder's configuration names its own.
if ! grep -qs '^master-email' "$data/tarvela-server.conf"; then
  args+=(--master-email "${TARVELA_MASTER_EMAIL:-marina@aurora-eventos.example}")
fi

saida=$(mktemp)
log="$data/tarvela-server.log"
"$build/server/tarvela-server" "${args[@]}" >"$saida" 2>"$log" &
pid=$!
# Ctrl-C reaches the server too (same process group); it stops its database and exits.
trap 'kill -TERM "$pid" 2>/dev/null || true' INT TERM
trap 'rm -f "$saida"' EXIT

# The server prints one JSON line (as DATA/client.json) once it is ready.
until [ -s "$saida" ]; do
  if ! kill -0 "$pid" 2>/dev/null; then
    cat "$log" >&2
    wait "$pid" || exit $?
    exit 1
  fi
  sleep 0.5
done
campo() { sed -n "s/.*\"$1\":\"\\([^\"]*\\)\".*/\\1/p" "$saida"; }

echo
echo "tarvela-server rodando (dados em $data)"
echo "  endereço:          $(campo supabaseUrl)"
echo "  chave publicável:  $(campo supabaseAnonKey)"
echo
cat "$data/demo-acessos.txt" 2>/dev/null || echo "(dados de demonstração indisponíveis: veja as mensagens acima)"
echo
echo "Ctrl-C para parar. Mensagens do servidor em $log."

# The application talks to this server whatever other configuration the user has.
export TARVELA_SUPABASE_URL="$(campo supabaseUrl)" TARVELA_SUPABASE_ANON_KEY="$(campo supabaseAnonKey)"
export TARVELA_SITE_URL="$(campo siteUrl)" TARVELA_MASTER_EMAIL="$(campo masterEmail)"
app=("$build/host/tarvela")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Sem tela nesta máquina: o aplicativo abre numa tela virtual (Xvfb)."
  app=(xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "${app[@]}")
fi
"${app[@]}" || echo "O aplicativo terminou com erro (código $?)."
kill -TERM "$pid" 2>/dev/null || true
while kill -0 "$pid" 2>/dev/null; do
  wait "$pid" || true
done
