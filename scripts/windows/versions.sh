# Sourced by the Windows build scripts: the versions of the libraries the
# Windows programs link against (Debian 12's source packages) and the folder
# they are installed into. The folder's name carries the versions, so a
# change of any version builds a new prefix beside the old one.
#
#   PH_WINDOWS_CACHE   where sources, work folders and prefixes live
#                      (default ~/.cache/plan-harvester)
#   PH_WINDOWS_PREFIX  the prefix itself (default: a versioned folder there)

# Debian source package and version, per library.
win_qt_src="qt6-base=6.4.2+dfsg-10"
win_openssl_src="openssl=3.0.20-1~deb12u2"
win_zlib_src="zlib=1:1.2.13.dfsg-1"
win_curl_src="curl=7.88.1-10+deb12u15"
win_xlsx_src="libxlsxwriter=1.1.4-2"
win_gtest_src="googletest=1.12.1-0.2"

win_triplet=x86_64-w64-mingw32
win_cache=${PH_WINDOWS_CACHE:-${HOME:-/root}/.cache/plan-harvester}
win_stamp="qt6.4.2-ossl3.0.20-curl7.88.1-z1.2.13-xlsx1.1.4-gt1.12.1"
win_prefix=${PH_WINDOWS_PREFIX:-$win_cache/mingw64-deps-$win_stamp}
# The runtime DLLs of the cross compiler (libstdc++, libgcc, winpthread).
win_runtime_dirs=(
  "/usr/lib/gcc/$win_triplet/12-posix"
  "/usr/$win_triplet/lib"
)
# Wine's 64-bit loader; Debian does not put it on PATH.
win_wine=${PH_WINE:-/usr/lib/wine/wine64}
# Wine's server, beside its loader (not on PATH).
win_wineserver=$(dirname "$win_wine")/wineserver
