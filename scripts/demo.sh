#!/usr/bin/env bash
# The demo harvest. Installs what is missing, builds what the demo needs (in
# build/demo), starts the demo portal on loopback in a temporary folder,
# harvests the window's default key phrase "7530000048" from it with the
# default filters, says where the table, the workbook and the log are, and
# stops the portal. Nothing here contacts the real portal.
#
#   bash scripts/demo.sh            the headless run (plan-harvester-cli),
#                                   outputs in ./demo-output
#   bash scripts/demo.sh --window   the window instead, pointed at the demo
#                                   portal (needs a display)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

usage() {
  sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'
}

mode=cli
case "${1:-}" in
  "") ;;
  --window) mode=window ;;
  -h | --help) usage; exit 0 ;;
  *) echo "demo.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
esac
if [ $# -gt 1 ]; then
  echo "demo.sh: one option at most" >&2
  exit 2
fi
if [ "$mode" = window ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "demo.sh: --window needs a display (DISPLAY or WAYLAND_DISPLAY is not set)" >&2
  exit 2
fi

bash scripts/setup.sh

build=build/demo
targets=(plan-harvester-cli demo-portal)
if [ "$mode" = window ]; then
  targets+=(plan-harvester)
fi
echo "Building ${targets[*]} in $build ..."
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPH_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "${PH_JOBS:-$(nproc)}" --target "${targets[@]}" | grep -v '^\[' || true
portal_exe=$root/$build/demo-portal/demo-portal
for exe in "$portal_exe" "$root/$build/cli/plan-harvester-cli"; do
  if [ ! -x "$exe" ]; then
    echo "demo.sh: the build made no $exe" >&2
    exit 1
  fi
done

# The portal's folder: its certificates, and the working folder of the run,
# where the client certificate "01cert.pem" and its key are looked up.
work=$(mktemp -d "${TMPDIR:-/tmp}/plan-harvester-demo.XXXXXX")
portal_pid=
stop_portal() {
  if [ -n "$portal_pid" ]; then
    kill "$portal_pid" 2>/dev/null || true
    wait "$portal_pid" 2>/dev/null || true
    portal_pid=
  fi
  rm -rf "$work"
}
trap stop_portal EXIT

"$portal_exe" --port 0 --dir "$work" >"$work/portal.out" 2>"$work/portal.err" &
portal_pid=$!

# The portal prints "port PORT", "base URL" and "passphrase PASSPHRASE" once it listens.
base=
passphrase=
for _ in $(seq 1 400); do
  passphrase=$(sed -n 's/^passphrase //p' "$work/portal.out")
  [ -n "$passphrase" ] && break
  if ! kill -0 "$portal_pid" 2>/dev/null; then
    echo "demo.sh: the demo portal did not start:" >&2
    cat "$work/portal.err" >&2
    exit 1
  fi
  sleep 0.05
done
base=$(sed -n 's/^base //p' "$work/portal.out")
if [ -z "$base" ] || [ -z "$passphrase" ]; then
  echo "demo.sh: the demo portal did not say where it listens:" >&2
  cat "$work/portal.out" "$work/portal.err" >&2
  exit 1
fi

export PLAN_HARVESTER_PORTAL="$base"
export PLAN_HARVESTER_CA_FILE="$work/ca.pem"
export PLAN_HARVESTER_KEY_PASSPHRASE="$passphrase"
echo "Demo portal: $PLAN_HARVESTER_PORTAL"

if [ "$mode" = window ]; then
  window_exe=$root/$build/window/plan-harvester
  echo "The window harvests from the demo portal; its outputs go to $(dirname "$window_exe")/"
  (cd "$work" && "$window_exe")
  exit 0
fi

out=$root/demo-output
mkdir -p "$out"
marker=$work/started
touch "$marker"
# Ctrl+C stops the run as the window's Stop does; the summary still follows.
set +e
(cd "$work" && exec "$root/$build/cli/plan-harvester-cli" --dir "$out" --no-open 7530000048)
status=$?
set -e

# What this run wrote (the folder may hold earlier runs' files too).
made() { find "$out" -maxdepth 1 -type f -name "$1" -newer "$marker" | sort | tail -n 1; }
table=$(made 'data*.csv')
workbook=$(made 'data*.xlsx')
logfile=$(made 'log-*.txt')
copies=$(find "$out" -maxdepth 1 -type f -name '*.html' -newer "$marker" | wc -l)
echo
echo "Demo harvest ended with exit status $status."
echo "  table:    ${table:-none}"
echo "  workbook: ${workbook:-none}"
echo "  log:      ${logfile:-none}"
echo "  print-form copies: $copies in $out/"
exit "$status"
