#!/usr/bin/env bash
# The tests command: installs what is missing, then
#   1. builds the programs and the benchmarks as released (warnings are errors),
#      makes the Debian package from that build, installs it and runs the
#      installed programs (scripts/check-package.sh);
#   2. checks the format and the clang-tidy findings of the product code (scripts/lint.sh),
#      beside stages 1, 3, 4 and 5;
#   3. builds every test with AddressSanitizer + UndefinedBehaviorSanitizer
#      (warnings are errors) and runs them all: each test runs once, in the
#      build that checks the most, so the tests are not compiled twice;
#   4. builds the threading tests with ThreadSanitizer and runs them;
#   5. runs each fuzz target for a short fixed budget (PH_FUZZ_SECONDS, default 30);
#   6. when the Windows libraries are built (scripts/windows/deps.sh), builds the
#      Windows programs (warnings are errors), the portable zip and the installer,
#      and tests them under Wine (scripts/windows/wine-tests.sh); without the
#      libraries it says in one line that it skipped this and how to build them.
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

stage "Release build of the programs; the Debian package: install it and run the installed programs"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPH_WERROR=ON -DPH_BUILD_BENCH=ON \
  -DPH_BUILD_TESTS=OFF
cmake --build build/release -j "$jobs"
# The format and clang-tidy check needs only this build's compile commands, so
# it runs beside the test stages, at a lower priority, in the time they spend
# waiting on sockets and processes; its result is awaited at the end.
lint_log=$root/build/release/lint.log
nice -n 5 bash scripts/lint.sh build/release > "$lint_log" 2>&1 &
lint_pid=$!
trap 'kill "$lint_pid" 2>/dev/null || true' EXIT
bash scripts/check-package.sh build/release

# The AddressSanitizer build uses clang: it compiles these sources with the
# sanitizers in about 40% less time than gcc, and its warnings are errors too.
# (clang 14's ThreadSanitizer fails inside QProcess's clone(): that build stays
# with gcc.)
stage "Every test, with AddressSanitizer + UndefinedBehaviorSanitizer"
CC=clang CXX=clang++ cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPH_WERROR=ON \
  -DPH_SANITIZE=address,undefined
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
# Only the fuzz targets and the libraries they link.
cmake --build build/fuzz -j "$jobs" --target ph_fuzz_targets
shopt -s nullglob
# The targets run side by side, one a core; each one's last lines follow.
fuzz_one() {
  local target=$1 name
  name=$(basename "$target"); name=${name#fuzz_}
  mkdir -p "build/fuzz/corpus-work/$name"
  "$target" -max_total_time="$fuzz_seconds" -print_final_stats=1 "build/fuzz/corpus-work/$name" \
    "fuzz/corpus/$name" > "build/fuzz/$name.log" 2>&1
}
fuzz_pids=()
fuzz_names=()
for target in build/fuzz/fuzz/*/fuzz_* build/fuzz/fuzz/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  while [ "$(jobs -rp | grep -cv "^$lint_pid\$")" -ge "$jobs" ]; do sleep 1; done
  fuzz_one "$target" &
  fuzz_pids+=($!)
  name=$(basename "$target"); fuzz_names+=("${name#fuzz_}")
done
fuzz_failed=0
for i in "${!fuzz_pids[@]}"; do
  wait "${fuzz_pids[$i]}" || fuzz_failed=1
  echo "--- fuzz_${fuzz_names[$i]}"
  tail -n 12 "build/fuzz/${fuzz_names[$i]}.log"
done
[ "$fuzz_failed" -eq 0 ] || { echo "test.sh: a fuzz target found a fault" >&2; exit 1; }

stage "Format and clang-tidy (ran beside the test stages)"
lint_status=0
wait "$lint_pid" || lint_status=$?
trap - EXIT
cat "$lint_log"
[ "$lint_status" -eq 0 ] || { echo "test.sh: the format or clang-tidy check failed" >&2; exit 1; }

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
