#!/usr/bin/env bash
# The tests command: installs what is missing, then
#   1. builds everything (warnings are errors) and runs every test under CTest;
#   2. makes the Debian package from that build, installs it and runs the
#      installed programs (scripts/check-package.sh);
#   3. checks the format and the clang-tidy findings of the product code (scripts/lint.sh);
#   4. builds the tests again with AddressSanitizer + UndefinedBehaviorSanitizer and runs them;
#   5. builds the threading tests with ThreadSanitizer and runs them;
#   6. runs each fuzz target for a short fixed budget (PH_FUZZ_SECONDS, default 30);
#   7. when the Windows libraries are built (scripts/windows/deps.sh), builds the
#      Windows programs, tests them under Wine and makes the installer; otherwise
#      says in one line that it skipped this and how to build them.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh

jobs=${PH_JOBS:-$(nproc)}
fuzz_seconds=${PH_FUZZ_SECONDS:-30}
export QT_QPA_PLATFORM=offscreen

# Each stage says its name; the summary at the end gives each one's wall time.
stage_names=()
stage_seconds=()
stage_started=$SECONDS
stage_name="Setup"
stage() {
  stage_names+=("$stage_name")
  stage_seconds+=($((SECONDS - stage_started)))
  stage_name="$*"
  stage_started=$SECONDS
  printf '\n=== %s ===\n' "$*"
}

stage "Build and test"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPH_WERROR=ON -DPH_BUILD_BENCH=ON
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs" --timeout 600

stage "Debian package: install it and run the installed programs"
bash scripts/check-package.sh build/release

stage "Format and clang-tidy"
bash scripts/lint.sh build/release

stage "AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPH_SANITIZE=address,undefined
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs" --timeout 900

stage "ThreadSanitizer (the run's threads)"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPH_SANITIZE=thread
cmake --build build/tsan -j "$jobs" --target ph_tsan_tests
# None of the threading tests measures time, so they run side by side.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/tsan.supp" \
  ctest --test-dir build/tsan --output-on-failure -L threads -j "$jobs" --timeout 900

stage "Fuzzing (${fuzz_seconds}s a target)"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPH_BUILD_FUZZ=ON -DPH_BUILD_TESTS=OFF -DPH_BUILD_APPS=OFF \
  -DPH_SANITIZE=address,undefined -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
cmake --build build/fuzz -j "$jobs"
shopt -s nullglob
for target in build/fuzz/fuzz/*/fuzz_* build/fuzz/fuzz/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=$(basename "$target"); name=${name#fuzz_}
  work=build/fuzz/corpus-work/$name
  mkdir -p "$work"
  echo "--- fuzz_$name"
  "$target" -max_total_time="$fuzz_seconds" -print_final_stats=1 "$work" "fuzz/corpus/$name" 2>&1 | tail -n 12
done

stage "Windows: cross-built, tested under Wine, the installer"
# Needs the Windows libraries, built once per machine outside the tree.
if bash scripts/windows/deps.sh --check; then
  bash scripts/windows/build.sh
  bash scripts/windows/wine-tests.sh build/release
else
  echo "Windows stage skipped: no Windows libraries in $(bash scripts/windows/deps.sh --prefix); build them once with: bash scripts/windows/deps.sh"
fi

stage "All tests passed"
for i in "${!stage_names[@]}"; do
  printf '%6ds  %s\n' "${stage_seconds[$i]}" "${stage_names[$i]}"
done
printf '%6ds  in all\n' "$SECONDS"
