#!/usr/bin/env bash
# Tests the Windows programs under Wine, in a fresh Wine prefix:
#   1. the unit tests, as Windows programs (CTest runs them through wine64),
#      under C.UTF-8 and again under ru_RU.UTF-8 (Wine then takes the ANSI
#      code page 1251, as a Russian Windows does);
#   2. tests/windows/wine_checks.py: plan-harvester-cli.exe against the Linux
#      demo portal (the table byte for byte the Linux CLI's, the same log
#      lines, the workbook's numbers, Ctrl+C, --resume after a kill, a 1251
#      key list, a Cyrillic folder with a space), the window under Xvfb with
#      its picture in docs/window-windows.png, and the installer run silently.
# Needs build.sh's results and a Linux build with the demo portal and the
# command line (default build/release; built here when missing).
#
#   bash scripts/windows/wine-tests.sh [LINUX_BUILD]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=versions.sh
source "$here/versions.sh"
cd "$root"

build=${PH_WINDOWS_BUILD:-build/windows}
linux=${1:-build/release}
jobs=${PH_JOBS:-$(nproc)}
[ -d "$build/dist/plan-harvester" ] || { echo "wine-tests.sh: run scripts/windows/build.sh first" >&2; exit 2; }
if [ ! -x "$linux/demo-portal/demo-portal" ] || [ ! -x "$linux/cli/plan-harvester-cli" ]; then
  cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPH_BUILD_TESTS=OFF > /dev/null
  cmake --build "$linux" -j "$jobs" --target demo-portal plan-harvester-cli
fi

wine_dir=$(mktemp -d "${TMPDIR:-/tmp}/plan-harvester-wine.XXXXXX")
trap '"$win_wineserver" -k 2>/dev/null || true; rm -rf "$wine_dir"' EXIT
export WINEPREFIX=$wine_dir/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINE=$win_wine WINESERVER=$win_wineserver
# Where the unit tests find their DLLs: the prefix's and the compiler's runtime.
winpath=$(printf 'Z:%s;' "$win_prefix/bin" "${win_runtime_dirs[@]}" | tr '/' '\\')
export WINEPATH=${winpath%;}
"$WINE" wineboot --init > /dev/null 2>&1
# wineboot returns before the new prefix is set up; a program started meanwhile
# can be left waiting when it exits.
"$win_wineserver" -w

echo "--- unit tests under Wine (C.UTF-8)"
LANG=C.UTF-8 ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600
echo "--- unit tests under Wine (ru_RU.UTF-8: code page 1251)"
LANG=ru_RU.UTF-8 ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600

echo "--- the Windows programs against the demo portal"
PH_WIN_DIST=$build/dist/plan-harvester PH_WIN_BUILD=$build PH_LINUX_BUILD=$linux \
  PH_SCREENSHOT=$root/docs/window-windows.png /usr/bin/python3 tests/windows/wine_checks.py
