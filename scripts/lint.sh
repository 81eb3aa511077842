#!/usr/bin/env bash
# The lint stage: fails on any clang-format difference in our C++ sources and
# on any clang-tidy finding in the product code (.clang-tidy lists the checks,
# the fixed names and why each disabled check is off).
#
#   bash scripts/lint.sh [BUILD_DIR]     BUILD_DIR holds compile_commands.json
#                                        (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
jobs=${PH_JOBS:-$(nproc)}

if [ ! -f "$build/compile_commands.json" ]; then
  echo "lint.sh: no $build/compile_commands.json; configure that build first" >&2
  exit 2
fi

mapfile -t sources < <(git ls-files '*.cpp' '*.h' | grep -v '/fixtures/')
echo "clang-format: ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"

mapfile -t product < <(git ls-files 'platform/*.cpp' 'markup/*.cpp' 'output/*.cpp' 'harvest/*.cpp' \
  'window/*.cpp' 'cli/*.cpp')
echo "clang-tidy: ${#product[@]} files"
# run-clang-tidy exits non-zero when any file has a finding (all are errors).
run-clang-tidy -quiet -p "$build" -j "$jobs" "${product[@]}" > "$build/clang-tidy.log" 2>&1 || {
  grep -E 'error:|warning:' "$build/clang-tidy.log" | sort -u | head -n 200
  echo "lint.sh: clang-tidy findings (whole output in $build/clang-tidy.log)" >&2
  exit 1
}
echo "lint: clean"
