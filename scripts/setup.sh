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
  nsis 7zip ccache osslsigncode openssl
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
# The 32-bit smoke test runs the release build under Wine's 32-bit loader: this installs
# wine32:i386 (adding the i386 architecture) and, on a kernel that runs no 32-bit programs,
# registers qemu-i386 with binfmt_misc (installing qemu-user-static). Both change the whole
# machine: from then on Debian's plain `wine` starts through the 32-bit loader, under
# emulation. VANTREL_SKIP_X86=1 leaves the machine alone (and scripts/test.sh then skips the
# 32-bit lane); the README says how to undo what an earlier run did.
if [ "${VANTREL_SKIP_X86:-0}" = 1 ]; then
  echo "setup: VANTREL_SKIP_X86=1: no wine32:i386, no qemu-i386 registration"
  echo "setup: ready"
  exit 0
fi
# A kernel that runs no 32-bit Linux programs (as here) runs them under user-mode
# emulation: qemu-i386, registered with binfmt_misc. Where the machine refuses that, say
# so and leave a note: the smoke test then skips (and only then). A kernel that runs them
# itself keeps doing so: binfmt_misc is asked before the kernel's own loader, so an
# emulator registered there (Debian's qemu-user-static registers itself when installed)
# would slow every 32-bit program down for nothing.
x86_note="${XDG_CACHE_HOME:-$HOME/.cache}/vantrel-e2e/x86-refused"
binfmt=/proc/sys/fs/binfmt_misc
x86_refused() {
  echo "setup: this machine refuses 32-bit programs ($1): the 32-bit smoke test will be skipped" >&2
  echo "$1" > "$x86_note"
}
# Whether the kernel runs an i386 program: a static one that only exits with 42.
x86_runs() {
  local probe rc=0
  probe="$(mktemp "$(dirname "$x86_note")/i386-probe.XXXXXX")"
  printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08\x60\x00\x00\x00\x60\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00\xb8\x01\x00\x00\x00\xbb\x2a\x00\x00\x00\xcd\x80' > "$probe"
  chmod +x "$probe"
  QEMU_RESERVED_VA=0xffff0000 "$probe" 2>/dev/null || rc=$?
  rm -f "$probe"
  [ "$rc" = 42 ]
}
x86_register() {
  local dir=$binfmt
  [ "$(id -u)" = 0 ] || { echo "setup: run as root to register qemu-i386 with binfmt_misc" >&2; exit 1; }
  if [ ! -x /usr/bin/qemu-i386-static ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends qemu-user-static >/dev/null \
      || { x86_refused "qemu-user-static cannot be installed"; return 1; }
  fi
  if [ ! -e "$dir/register" ]; then
    modprobe binfmt_misc 2>/dev/null || true
    mount -t binfmt_misc binfmt_misc "$dir" 2>/dev/null || true
    [ -e "$dir/register" ] || { x86_refused "binfmt_misc cannot be mounted on $dir"; return 1; }
  fi
  # An entry of that name (whatever its interpreter) stays unless it is switched off.
  if [ -f "$dir/qemu-i386" ]; then
    head -n1 "$dir/qemu-i386" | grep -qx enabled && return 0
    echo -1 > "$dir/qemu-i386" 2>/dev/null || true
  fi
  # The usual qemu-i386 line; flag F opens the interpreter now, so it works in any mount
  # namespace.
  printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
    > "$dir/register" 2>/dev/null || { x86_refused "writing $dir/register failed"; return 1; }
}
mkdir -p "$(dirname "$x86_note")"
# Whether the kernel itself runs them: asked with an emulator's entry switched off, which
# stays off when it does.
x86_native() {
  local entry=$binfmt/qemu-i386
  if [ -f "$entry" ] && head -n1 "$entry" | grep -qx enabled; then
    [ "$(id -u)" = 0 ] || { x86_runs; return; }
    echo 0 > "$entry" 2>/dev/null || { x86_runs; return; }
    if x86_runs; then
      echo "setup: the kernel runs 32-bit programs itself: qemu-i386's binfmt entry switched off"
      return 0
    fi
    echo 1 > "$entry"
    return 1
  fi
  x86_runs
}
x86_ok=0
if x86_native; then
  x86_ok=1
elif x86_runs; then
  x86_ok=1
elif x86_register; then
  if x86_runs; then x86_ok=1; else x86_refused "the kernel does not run i386 programs through qemu-i386"; fi
fi
if [ "$x86_ok" = 1 ]; then
  rm -f "$x86_note"
  if ! dpkg --print-foreign-architectures | grep -qx i386 \
      || ! dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q 'install ok installed'; then
    [ "$(id -u)" = 0 ] || { echo "setup: run as root to install wine32:i386" >&2; exit 1; }
    export DEBIAN_FRONTEND=noninteractive
    dpkg --add-architecture i386
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends wine32:i386 >/dev/null
  fi
  # Wine's 32-bit loader needs the top of the 4 GiB space free under the emulator.
  QEMU_RESERVED_VA=0xffff0000 /usr/lib/wine/wine --version >/dev/null \
    || echo "setup: Wine's 32-bit loader does not start: the 32-bit smoke test will fail" >&2
fi

echo "setup: ready"
