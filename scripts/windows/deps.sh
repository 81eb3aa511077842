#!/usr/bin/env bash
# Builds, once per machine, the Windows (x86_64-w64-mingw32) libraries the
# Windows programs link against: zlib, OpenSSL, curl, libxlsxwriter, Qt
# (Core, Gui, Widgets and the windows platform plugin) and googletest, from
# Debian 12's source packages, into a versioned prefix outside the tree
# (scripts/windows/versions.sh says where). Each library is built once: a
# finished one leaves a mark in the prefix, and a complete prefix makes this
# script do nothing.
#
#   bash scripts/windows/deps.sh           build what is missing
#   bash scripts/windows/deps.sh --check   exit 0 when the prefix is complete
#   bash scripts/windows/deps.sh --prefix  print the prefix
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=versions.sh
source "$here/versions.sh"

case "${1:-}" in
  --check) [ -f "$win_prefix/.complete" ]; exit $? ;;
  --prefix) echo "$win_prefix"; exit 0 ;;
  "") ;;
  *) echo "usage: deps.sh [--check|--prefix]" >&2; exit 2 ;;
esac

if [ -f "$win_prefix/.complete" ]; then
  echo "deps.sh: $win_prefix is complete; nothing to build"
  exit 0
fi

jobs=${PH_JOBS:-$(nproc)}
toolchain=$root/cmake/mingw-w64.cmake
src=$win_cache/src
work=$win_cache/mingw64-deps-work
mkdir -p "$src" "$work" "$win_prefix"

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

# The cross compilers, Wine, NSIS and what the builds themselves need (the
# host's Qt provides moc, rcc and uic for the cross-built Qt).
packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine64 nsis zip dpkg-dev cmake ninja-build perl python3 xz-utils bzip2
  qt6-base-dev qt6-base-dev-tools)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
need_update=0
# apt-get source needs deb-src entries for bookworm and bookworm-updates.
if ! grep -rqsE '^(Types: deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/plan-harvester-src.sources > /dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  need_update=1
fi
if [ ${#missing[@]} -gt 0 ] || [ $need_update -eq 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  [ ${#missing[@]} -gt 0 ] && "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

timings=()
started_all=$SECONDS

# unpack PKG=VERSION: downloads the Debian source package (once) and unpacks
# it with Debian's patches applied into a fresh folder; prints that folder.
unpack() {
  local spec=$1 name=${1%%=*} version=${1#*=}
  local upstream=${version#*:}
  local dsc
  dsc=$(ls "$src/${name}_${upstream}.dsc" 2>/dev/null || true)
  if [ -z "$dsc" ]; then
    (cd "$src" && apt-get source --download-only -q "$spec" >&2)
    dsc="$src/${name}_${upstream}.dsc"
  fi
  local dir=$work/$name
  rm -rf "$dir"
  dpkg-source --no-check -x "$dsc" "$dir" >&2
  echo "$dir"
}

# step NAME: runs build_NAME unless the prefix already holds NAME.
step() {
  local name=$1
  if [ -f "$win_prefix/.done-$name" ]; then
    echo "deps.sh: $name is built"
    return
  fi
  echo "=== deps.sh: building $name"
  local t0=$SECONDS
  "build_$name" > "$work/$name.log" 2>&1 || {
    echo "deps.sh: building $name failed; the last lines of $work/$name.log:" >&2
    tail -n 40 "$work/$name.log" >&2
    exit 1
  }
  touch "$win_prefix/.done-$name"
  timings+=("$((SECONDS - t0))s  $name")
  echo "deps.sh: $name built in $((SECONDS - t0)) s"
}

cmake_cross() {
  cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DPH_WINDOWS_PREFIX="$win_prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$win_prefix" "$@"
}

build_zlib() {
  local dir
  dir=$(unpack "$win_zlib_src")
  # The DFSG tarball leaves out win32/, whose version resource zlib's CMake
  # compiles into zlib1.dll; a minimal resource takes its place.
  mkdir -p "$dir/win32"
  printf '#include <winver.h>\n1 VERSIONINFO FILEVERSION 1,2,13,0 BEGIN END\n' > "$dir/win32/zlib1.rc"
  cmake_cross -S "$dir" -B "$dir/build"
  cmake --build "$dir/build" -j "$jobs"
  cmake --install "$dir/build"
  # zlib's CMake names the import library libzlib.dll.a; libxlsxwriter's
  # pkg-config file links "-lz".
  cp "$win_prefix/lib/libzlib.dll.a" "$win_prefix/lib/libz.dll.a"
}

build_openssl() {
  local dir
  dir=$(unpack "$win_openssl_src")
  (cd "$dir" && ./Configure mingw64 --cross-compile-prefix=$win_triplet- shared no-tests \
     --prefix="$win_prefix" --libdir=lib \
   && make -j "$jobs" build_sw && make install_sw)
}

build_curl() {
  local dir
  dir=$(unpack "$win_curl_src")
  # OpenSSL, with no built-in CA bundle path (the Linux one would be baked
  # in); the program asks for the Windows certificate store instead.
  cmake_cross -S "$dir" -B "$dir/build" -DBUILD_SHARED_LIBS=ON -DBUILD_CURL_EXE=OFF \
    -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF -DCURL_USE_OPENSSL=ON -DCURL_USE_SCHANNEL=OFF \
    -DOPENSSL_ROOT_DIR="$win_prefix" -DZLIB_ROOT="$win_prefix" -DCURL_ZLIB=ON \
    -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF \
    -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF -DCURL_DISABLE_LDAP=ON \
    -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none
  cmake --build "$dir/build" -j "$jobs"
  cmake --install "$dir/build"
}

build_xlsxwriter() {
  local dir
  dir=$(unpack "$win_xlsx_src")
  cmake_cross -S "$dir" -B "$dir/build" -DBUILD_SHARED_LIBS=ON -DBUILD_TESTS=OFF \
    -DBUILD_EXAMPLES=OFF -DUSE_SYSTEM_MINIZIP=OFF -DZLIB_ROOT="$win_prefix"
  cmake --build "$dir/build" -j "$jobs"
  cmake --install "$dir/build"
}

build_googletest() {
  local dir
  dir=$(unpack "$win_gtest_src")
  cmake_cross -S "$dir" -B "$dir/build" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  cmake --build "$dir/build" -j "$jobs"
  cmake --install "$dir/build"
}

build_qt() {
  local dir
  dir=$(unpack "$win_qt_src")
  # Only what the window needs. The DFSG tarball lacks the wintab headers
  # (tablet events off); without Direct2D, DirectWrite 3 must be off too or
  # the platform plugin does not link; Debian's cross patch turns on
  # androiddeployqt, which a Windows build has no use for.
  cmake_cross -S "$dir" -B "$dir/build" -DBUILD_SHARED_LIBS=ON \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF -DFEATURE_dbus=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_testlib=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
    -DFEATURE_icu=OFF -DFEATURE_zstd=OFF -DFEATURE_freetype=OFF -DFEATURE_fontconfig=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF -DFEATURE_system_doubleconversion=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF \
    -DFEATURE_androiddeployqt=OFF -DFEATURE_sql_sqlite=OFF
  cmake --build "$dir/build" -j "$jobs"
  cmake --install "$dir/build"
}

step zlib
step openssl
step curl
step xlsxwriter
step googletest
step qt

touch "$win_prefix/.complete"
echo
echo "deps.sh: the Windows libraries are in $win_prefix ($(du -sh "$win_prefix" | cut -f1))"
for t in "${timings[@]}"; do echo "  $t"; done
echo "  $((SECONDS - started_all))s  in all"
