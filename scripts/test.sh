#!/usr/bin/env bash
# Builds and runs every test: the unit and protocol tests in an optimised build, the same
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer, the tests of searches
# on many threads under ThreadSanitizer, the Windows build's tests under wine, the ARM64
# build's tests under qemu-user, the WebAssembly build under Node and its page in headless
# Chromium, and a bounded fuzzing run of the command dispatcher.
# Exits non-zero when any step fails.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/scripts/lib.sh"

require_packages cmake gcc g++ make git libgtest-dev gnuchess-book clang libclang-rt-dev

jobs="$(job_count)"
failed=0
test_summary=()

# Configures and builds one tree; a build failure ends the script at once (set -e).
build_tree() {
  local dir="$1"
  shift
  cmake -S "$root" -B "$root/$dir" -DCMAKE_BUILD_TYPE=Release -DQUORVIK_TESTS=ON "$@"
  cmake --build "$root/$dir" -j "$jobs"
}

# Runs one tree's tests (those that the further ctest arguments select); a failing test is
# recorded but the later steps still run, so one report shows every kind of failure.
# ctest's own result line goes into the summary as is.
run_tests() {
  local dir="$1" label="$2" log="$root/$1/ctest.log"
  shift 2
  if ! (cd "$root/$dir" && ctest -j "$jobs" --output-on-failure "$@") 2>&1 | tee "$log"; then
    failed=1
  fi
  test_summary+=("$label:" "$(grep -E 'tests passed|No tests were found' "$log" | tail -n 1 || true)")
}

echo "== Release build and tests =="
build_tree build
run_tests build "Release tests"

echo "== Sanitizer build and tests =="
build_tree build-sanitize -DQUORVIK_SANITIZE=ON
ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1" UBSAN_OPTIONS="print_stacktrace=1" \
  run_tests build-sanitize "Sanitizer tests"

# The search threads share the transposition table without locks, on purpose: each slot
# is two relaxed atomic words, the key kept XOR the data so that a slot torn by two writers
# fails its key test, and a table move is tested on the board before it is made. The
# sanitizer therefore sees no race there, and nothing is suppressed: any report fails the
# run. The engines that the protocol tests start inherit the options.
echo "== ThreadSanitizer build and thread tests =="
build_tree build-tsan -DQUORVIK_TSAN=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
  run_tests build-tsan "ThreadSanitizer tests" -R '^(Threads\.|ThreadsProtocol\.|protocol_threads_8$)'

echo "== Windows build and tests under wine =="
"$root/scripts/build-windows.sh" --tests
run_tests build-windows "Windows tests (wine)"

# Every unit and protocol test, perfttest among them, runs under the emulator: though it
# is several times slower than the machine, the whole suite takes a few minutes of
# processor time, so none is left out.
echo "== ARM64 build and tests under qemu-user =="
"$root/scripts/build-arm64.sh" --tests
run_tests build-arm64 "ARM64 tests (qemu-user)"

# The engine's numbers under Node against the release build's, then the page by clicks.
echo "== WebAssembly build and the page in Chromium =="
if "$root/scripts/test-web.sh" "$root/build/quorvik"; then
  test_summary+=("Web tests:" "passed")
else
  test_summary+=("Web tests:" "FAILED")
  failed=1
fi

echo "== Fuzzing =="
fuzz_status=0
"$root/scripts/fuzz.sh" "${QUORVIK_FUZZ_SECONDS:-90}" || fuzz_status=$?
case "$fuzz_status" in
  0) fuzz_verdict="Fuzzing: no crash, leak or hang" ;;
  77) fuzz_verdict="Fuzzing: skipped" ;;
  *) fuzz_verdict="Fuzzing: FAILED"; failed=1 ;;
esac

echo "== Summary =="
echo "$fuzz_verdict"
printf '%s\n' "${test_summary[@]}"
exit "$failed"
