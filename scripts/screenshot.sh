#!/usr/bin/env bash
# Takes the picture of the operator window for the README (docs/window.png):
# starts the demo portal on loopback, starts the window under Xvfb against it
# with its default key phrase, presses Start, and saves the window while the
# run is at work (one plan's pages are held back by the portal so that the
# picture catches the run in the middle of its plan walk). Then the window
# closes, which stops the run.
#
#   bash scripts/screenshot.sh [output.png]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=${1:-$root/docs/window.png}
case "$out" in /*) ;; *) out=$root/$out ;; esac

bash scripts/setup.sh

build=${PH_BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${PH_JOBS:-$(nproc)}" --target plan-harvester demo-portal

work=$(mktemp -d "${TMPDIR:-/tmp}/screenshot.XXXXXX")
portal_pid=
cleanup() {
  if [ -n "$portal_pid" ]; then kill "$portal_pid" 2>/dev/null || true; wait "$portal_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The portal holds back the pages of the plan-schedules, so the run's plan walk
# stops at the first of them until the window closes.
"$build/demo-portal/demo-portal" --dir "$work/portal" \
  --fault "stall:path=/epz/orderplan/pg2020/&seconds=600" >"$work/portal.out" 2>"$work/portal.err" &
portal_pid=$!
for _ in $(seq 1 200); do
  grep -q '^passphrase ' "$work/portal.out" 2>/dev/null && break
  sleep 0.1
done
base=$(sed -n 's/^base //p' "$work/portal.out")
passphrase=$(sed -n 's/^passphrase //p' "$work/portal.out")
if [ -z "$base" ]; then
  echo "The demo portal did not start:" >&2
  cat "$work/portal.err" >&2
  exit 1
fi

# The program works in a folder of its own: its files (table, log, print forms,
# key lists) go beside it, and it finds the client certificate in its working folder.
app=$work/plan-harvester
mkdir -p "$app"
cp "$build/window/plan-harvester" "$app/"
cp "$work/portal/01cert.pem" "$work/portal/01key.pem" "$app/"
mkdir -p "$(dirname "$out")"
rm -f "$out"

(
  cd "$app"
  env -u LC_ALL LANG=ru_RU.UTF-8 LC_CTYPE=C.UTF-8 \
    PLAN_HARVESTER_PORTAL="$base" \
    PLAN_HARVESTER_CA_FILE="$work/portal/ca.pem" \
    PLAN_HARVESTER_KEY_PASSPHRASE="$passphrase" \
    PLAN_HARVESTER_SCREENSHOT="$out" \
    PLAN_HARVESTER_SCREENSHOT_DELAY_MS="${PH_SCREENSHOT_DELAY_MS:-4000}" \
    timeout 120 xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" ./plan-harvester
)

if [ ! -s "$out" ]; then
  echo "No picture was saved." >&2
  exit 1
fi
echo "Saved $out"
