#!/usr/bin/env bash
# Checks the Debian package as a user meets it. From a build folder in which
# everything is built already (default build/release):
#   1. makes the package with CPack (cpack -G DEB);
#   2. installs it with apt (as root), or, when apt cannot be used, unpacks it
#      with dpkg-deb into a scratch root;
#   3. runs the installed programs: --version of each; the demo harvest with
#      the installed command line against the installed demo portal, into a
#      scratch folder, under C.UTF-8, en_US.UTF-8 and ru_RU.UTF-8 (the three
#      workbooks must be the same, with numbers in columns 9 and 11);
#   4. starts the installed window under Xvfb as a user who cannot write into
#      the program's folder (nobody, when run as root): it must make its own
#      folder ~/.local/share/plan-harvester and keep everything there, the
#      client certificate included.
# A package that this script installed with apt is removed again at the end.
# Nothing here contacts the real portal.
#
#   bash scripts/check-package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build/release}
case "$build" in /*) ;; *) build=$root/$build ;; esac

fail() {
  echo "check-package.sh: $*" >&2
  exit 1
}
step() { printf -- '--- %s\n' "$*"; }

# 1. The package.
step "cpack -G DEB in $build"
rm -rf "$build/package"
(cd "$build" && cpack -G DEB) | grep -E '^CPack: - package' || fail "cpack made no package"
deb=$(find "$build/package" -maxdepth 1 -name 'plan-harvester_*.deb' | head -n 1)
[ -n "$deb" ] || fail "no .deb in $build/package"
version=$(dpkg-deb -f "$deb" Version)
dpkg-deb -f "$deb" Depends | grep -q 'libxlsxwriter' || fail "the package's Depends name no libxlsxwriter"

work=$(mktemp -d "${TMPDIR:-/tmp}/plan-harvester-package.XXXXXX")
chmod 755 "$work"
portal_pid=
removal=
cleanup() {
  if [ -n "$portal_pid" ]; then
    kill "$portal_pid" 2>/dev/null || true
    wait "$portal_pid" 2>/dev/null || true
  fi
  if [ -n "$removal" ]; then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -q plan-harvester >/dev/null || true
  fi
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# 2. Installed with apt, or unpacked into a scratch root.
prefix=
if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  before=$(dpkg-query -W -f='${Status}' plan-harvester 2>/dev/null || true)
  step "apt-get install $deb"
  if DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends --reinstall "$deb" \
    >"$work/apt.log" 2>&1; then
    case "$before" in *"install ok installed"*) ;; *) removal=yes ;; esac
  else
    tail -n 5 "$work/apt.log" >&2
    prefix=$work/root
  fi
else
  prefix=$work/root
fi
if [ -n "$prefix" ]; then
  step "apt cannot be used: unpacking into $prefix"
  dpkg-deb -x "$deb" "$prefix"
  chmod 755 "$prefix"
fi
bin=$prefix/usr/bin
share=$prefix/usr/share

for program in plan-harvester plan-harvester-cli demo-portal; do
  [ -x "$bin/$program" ] || fail "$bin/$program is not installed"
  shown=$("$bin/$program" --version)
  [ "$shown" = "$program $version" ] || fail "$program --version says \"$shown\", not \"$program $version\""
  [ -s "$share/man/man1/$program.1.gz" ] || fail "no manual page for $program"
done
echo "installed: $(cd "$bin" && ls plan-harvester plan-harvester-cli demo-portal | tr '\n' ' ')version $version"
[ -s "$share/applications/plan-harvester.desktop" ] || fail "no menu entry"
[ -s "$share/icons/hicolor/scalable/apps/plan-harvester.svg" ] || fail "no icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$share/applications/plan-harvester.desktop"
fi
for unit in plan-harvester-watch@.service plan-harvester-watch@.timer; do
  [ -s "$prefix/usr/lib/systemd/user/$unit" ] || fail "no systemd user unit $unit"
done

# 3. The installed demo portal, and the demo harvest with the installed command line.
portal=$work/portal
"$bin/demo-portal" --port 0 --dir "$portal" >"$work/portal.out" 2>"$work/portal.err" &
portal_pid=$!
for _ in $(seq 1 200); do
  grep -q '^passphrase ' "$work/portal.out" 2>/dev/null && break
  kill -0 "$portal_pid" 2>/dev/null || break
  sleep 0.05
done
base=$(sed -n 's/^base //p' "$work/portal.out")
passphrase=$(sed -n 's/^passphrase //p' "$work/portal.out")
[ -n "$base" ] && [ -n "$passphrase" ] || fail "the installed demo portal did not start: $(cat "$work/portal.err")"
chmod 644 "$portal/ca.pem"

# Exactly one file matching a pattern in a folder.
one() {
  local found
  found=$(find "$1" -maxdepth 1 -type f -name "$2")
  [ "$(printf '%s\n' "$found" | grep -c .)" = 1 ] || fail "$1 holds no single $2: $(ls "$1")"
  printf '%s\n' "$found"
}
# Checks the files of one finished harvest of the demo key phrase in a folder.
harvest_files() {
  one "$1" 'data*.csv' >/dev/null
  one "$1" 'data*.xlsx' >/dev/null
  grep -q 'Сбор данных завершен' "$(one "$1" 'log-*.txt')" || fail "the log in $1 has no completed run"
  [ "$(find "$1" -maxdepth 1 -name '*.html' | wc -l)" = 4 ] || fail "$1 holds no four print-form copies"
}

# 4. The installed window under Xvfb, as a user who cannot write into its folder.
runas=()
home=$work/home
mkdir -p "$home"
if [ "$(id -u)" -eq 0 ]; then
  runas=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  chown nobody:nogroup "$home"
else
  chmod a-w "$bin"
fi
data=$home/.local/share/plan-harvester
window() {
  local picture=$1
  shift
  "${runas[@]}" env -i HOME="$home" PATH=/usr/bin:/bin LANG=ru_RU.UTF-8 \
    PLAN_HARVESTER_PORTAL="$base" PLAN_HARVESTER_CA_FILE="$portal/ca.pem" \
    PLAN_HARVESTER_SCREENSHOT="$home/$picture" "$@" \
    timeout 300 xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" "$bin/plan-harvester" \
    >>"$work/window.log" 2>&1 || fail "the installed window failed: $(tail -n 20 "$work/window.log")"
  [ -s "$home/$picture" ] || fail "the window saved no picture $picture"
}

step "installed window under Xvfb as ${runas[*]:-$(id -un) with $bin read-only}: a first start"
[ ! -e "$data" ] || fail "$data is there before the first start"
window first.png
[ -d "$data" ] || fail "the window made no folder $data"
harvest_files "$data"
[ -s "$data/keys.txt" ] && [ -s "$data/keys2.txt" ] || fail "the window wrote its key lists elsewhere: $(ls "$data")"
for leftover in keys.txt keys2.txt 'log-*.txt' 'data*.csv'; do
  [ -z "$(find "$bin" -maxdepth 1 -name "$leftover")" ] || fail "the window wrote $leftover into $bin"
done
echo "the window kept its files in $data: $(ls "$data" | wc -l) files"

step "installed window: the client certificate in its folder, the portal asking for one"
/usr/bin/python3 - "$base/__control?fault=client-cert" "$portal/ca.pem" <<'EOF'
import ssl, sys, urllib.request
opener = urllib.request.build_opener(urllib.request.ProxyHandler({}),
                                     urllib.request.HTTPSHandler(context=ssl.create_default_context(cafile=sys.argv[2])))
opener.open(sys.argv[1]).read()
EOF
cp "$portal/01cert.pem" "$portal/01key.pem" "$data/"
[ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$data/01cert.pem" "$data/01key.pem"
rm -f "$data"/log-*.txt
window second.png PLAN_HARVESTER_KEY_PASSPHRASE="$passphrase"
log=$(one "$data" 'log-*.txt')
grep -q 'Сбор данных завершен' "$log" || fail "the run with the user's client certificate failed: $(cat "$log")"
! grep -q 'Ошибка' "$log" || fail "the run with the user's client certificate logged an error: $(cat "$log")"
[ "$(id -u)" -eq 0 ] || chmod u+w "$bin"

# The demo harvest under three locales: the same workbook, numbers in columns 9 and 11.
for locale in C.UTF-8 en_US.UTF-8 ru_RU.UTF-8; do
  step "installed command line: the demo harvest under LC_ALL=$locale"
  out=$work/out-$locale
  (cd "$portal" && env LC_ALL="$locale" PLAN_HARVESTER_PORTAL="$base" PLAN_HARVESTER_CA_FILE="$portal/ca.pem" \
    PLAN_HARVESTER_KEY_PASSPHRASE="$passphrase" "$bin/plan-harvester-cli" --dir "$out" --no-open -q 7530000048) ||
    fail "the installed command line failed under $locale"
  harvest_files "$out"
  PYTHONIOENCODING=utf-8 /usr/bin/python3 tests/support/read_workbook.py "$(one "$out" 'data*.xlsx')" \
    >"$work/$locale.json"
done
cmp -s "$work/C.UTF-8.json" "$work/en_US.UTF-8.json" && cmp -s "$work/C.UTF-8.json" "$work/ru_RU.UTF-8.json" ||
  fail "the workbooks of the three locales differ"
/usr/bin/python3 - "$work/C.UTF-8.json" <<'EOF'
import json, sys
rows = json.load(open(sys.argv[1], encoding="utf-8"))["rows"][1:]
prices = sum(1 for r in rows if r[10]["type"] == "n" and isinstance(r[10]["value"], (int, float)))
quantities = sum(1 for r in rows if isinstance(r[8]["value"], (int, float)))
texts = sum(1 for r in rows for c in (8, 10) if isinstance(r[c]["value"], str))
print(f"workbook: {len(rows)} positions, {prices} prices and {quantities} quantities as numbers, "
      f"{texts} as text, the same under the three locales")
if not rows or prices != len(rows) or texts:
    sys.exit("columns 9 and 11 do not hold numbers")
EOF

step "the package checks out"
