#!/usr/bin/env bash
# Installs every Debian package and npm module the project needs to build, run and test.
# Idempotent; run as root on Debian 12. Installs only what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # build
  cmake ninja-build g++ pkg-config ccache
  # application
  qt6-base-dev qt6-declarative-dev qt6-websockets-dev qt6-httpserver-dev qcoro-qt6-dev
  qtkeychain-qt6-dev qt6-translations-l10n libhpdf-dev
  qml6-module-qtquick qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtquick-controls
  qml6-module-qtquick-layouts qml6-module-qtquick-dialogs qml6-module-qtquick-templates
  qml6-module-qtquick-window qml6-module-qtqml-workerscript qml6-module-qttest
  qml6-module-qt-labs-platform qml6-module-qtquick-shapes
  fonts-noto-color-emoji fonts-liberation2
  # self-hosted backend
  postgresql-15 libpq-dev libcrypt-dev libcurl4-openssl-dev acl
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev poppler-utils xvfb xauth
  dbus gnome-keyring chromium nodejs npm time
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# A machine may already carry a newer Node.js than Debian's; keep it.
if command -v node >/dev/null && command -v npm >/dev/null; then
  missing=("${missing[@]/nodejs}"); missing=("${missing[@]/npm}")
fi
read -r -a missing <<<"${missing[*]}"
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm peers of the tests (official client library, browser driver, calendar parser)
# Reinstalled whenever the lock file changes.
lock_sum=$(sha256sum tests/js/package-lock.json | cut -d' ' -f1)
if [ "$(cat tests/js/node_modules/.lock-sum 2>/dev/null)" != "$lock_sum" ]; then
  (cd tests/js && npm ci --no-audit --no-fund --loglevel=error)
  echo "$lock_sum" > tests/js/node_modules/.lock-sum
fi
