#!/usr/bin/env bash
# Installs, from Debian's packages only, what the builds and tests need, and builds the
# SQLite amalgamation for the Windows builds. Idempotent: a second run only checks.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Generated, never committed: beside the build trees, which find it there.
third="$here/build/sqlite-amalgamation"

packages=(
  cmake ninja-build g++ pkg-config
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64
  wine wine64 fonts-wine xvfb xdotool x11-utils imagemagick fonts-wqy-microhei locales
  libsqlite3-dev sqlite3 nlohmann-json3-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
  tcl dpkg-dev mdbtools clang
  nsis 7zip ccache
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then echo "setup: run as root to install: ${missing[*]}" >&2; exit 1; fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Both locales the end-to-end tests run under.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN.utf8$' || ! locale -a 2>/dev/null | grep -qi '^en_US.utf8$'; then
  sed -i -E 's/^# *(zh_CN.UTF-8 UTF-8|en_US.UTF-8 UTF-8)/\1/' /etc/locale.gen
  grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' >> /etc/locale.gen
  grep -q '^en_US.UTF-8 UTF-8' /etc/locale.gen || echo 'en_US.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi

# The Windows builds compile SQLite from the amalgamation of the same version that the
# native build links, generated from Debian's source package.
want="$(dpkg-query -W -f='${Version}' libsqlite3-dev)"
if [ ! -f "$third/sqlite3.c" ] || [ "$(cat "$third/VERSION" 2>/dev/null)" != "$want" ]; then
  if ! ls /etc/apt/sources.list.d/*src* >/dev/null 2>&1 && ! grep -rqs '^deb-src\|^Types:.*deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    sed -E 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > /etc/apt/sources.list.d/debian-src.sources 2>/dev/null \
      || echo "deb-src http://deb.debian.org/debian $(. /etc/os-release; echo "$VERSION_CODENAME") main" > /etc/apt/sources.list.d/debian-src.list
    apt-get update -qq
  fi
  work="$(mktemp -d)"
  (cd "$work" && apt-get source -qq "sqlite3=$want" >/dev/null 2>&1 || apt-get source -qq sqlite3 >/dev/null)
  src="$(find "$work" -maxdepth 1 -mindepth 1 -type d | head -n1)"
  (cd "$src" && ./configure --disable-tcl >/dev/null && make sqlite3.c >/dev/null)
  mkdir -p "$third"
  cp "$src/sqlite3.c" "$src/sqlite3.h" "$third/"
  echo "$want" > "$third/VERSION"
  rm -rf "$work"
fi
echo "setup: ready"
