#!/usr/bin/env bash
# Cross-builds the Windows programs against the prefix that deps.sh made:
# plan-harvester.exe (the window), plan-harvester-cli.exe and the unit tests,
# warnings as errors as on Linux; gathers the programs with every DLL they
# load, strips them, and makes the portable zip and the NSIS installer.
#
#   bash scripts/windows/build.sh        build in build/windows
#
# Results (build/windows/):
#   dist/plan-harvester/                     the programs and their DLLs
#   plan-harvester-<version>-windows.zip     the portable zip
#   plan-harvester-<version>-setup.exe       the installer
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=versions.sh
source "$here/versions.sh"
cd "$root"

if ! bash "$here/deps.sh" --check; then
  echo "build.sh: the Windows libraries are not built; run: bash scripts/windows/deps.sh" >&2
  exit 2
fi

jobs=${PH_JOBS:-$(nproc)}
build=${PH_WINDOWS_BUILD:-build/windows}
started=$SECONDS

# pkg-config must see the Windows libraries only.
export PKG_CONFIG_LIBDIR="$win_prefix/lib/pkgconfig"
export PKG_CONFIG_PATH=
export PKG_CONFIG_SYSROOT_DIR=

cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DPH_WINDOWS_PREFIX="$win_prefix" -DCMAKE_BUILD_TYPE=Release -DPH_WERROR=ON \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
cmake --build "$build" -j "$jobs"

dist=$build/dist/plan-harvester
version=$(sed -n 's/^project(plan-harvester VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# The compiler's runtime alone is 24 MB with its symbols.
find "$dist" -name '*.exe' -o -name '*.dll' | xargs $win_triplet-strip --strip-unneeded

zip_file=$build/plan-harvester-$version-windows.zip
rm -f "$zip_file"
(cd "$build/dist" && zip -qr9 "$root/$zip_file" plan-harvester)
makensis -V2 "$build/installer.nsi"

echo "build.sh: built in $((SECONDS - started)) s"
echo "  programs   $dist ($(du -sh "$dist" | cut -f1))"
echo "  zip        $zip_file ($(du -h "$zip_file" | cut -f1))"
echo "  installer  $build/plan-harvester-$version-setup.exe ($(du -h "$build/plan-harvester-$version-setup.exe" | cut -f1))"
