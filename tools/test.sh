#!/usr/bin/env bash
# Builds Ozrune twice (release, and with the address and undefined-behaviour
# sanitizers) and runs the whole test suite in both builds; then, when clang
# is there, fuzzes the whole conversion for a short while so the fuzz target
# keeps building and working.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh --test
jobs=$(nproc)
# A test that this machine cannot run (a tool missing, a capability not
# granted) is skipped with a message naming what is missing; ctest lists it
# as not run, and this prints the messages from its log, each once, with the
# first test that gave it and how many more did (tools/skip_reasons.awk).
skipped() {
  local log=$1/Testing/Temporary/LastTest.log
  [[ -f $log ]] || return 0
  awk -v kind="$2" -f tools/skip_reasons.awk "$log" >&2
}
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
for kind in release asan; do
  dir=build-ci-$kind
  flags=(-DCMAKE_BUILD_TYPE=Release)
  [[ $kind == asan ]] && flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DOZ_SANITIZE=ON)
  echo "== $kind build" >&2
  cmake -S . -B "$dir" "${flags[@]}" >/dev/null
  cmake --build "$dir" -j"$jobs" >/dev/null
  status=0
  ctest --test-dir "$dir" -j"$jobs" --output-on-failure --timeout 900 || status=$?
  skipped "$dir" "$kind"
  ((status == 0)) || exit "$status"
done
if command -v clang >/dev/null && command -v clang++ >/dev/null; then
  echo "== fuzz smoke" >&2
  bash tools/fuzz.sh "${OZ_FUZZ_SECONDS:-60}" 1
else
  echo "== fuzz smoke skipped: clang is not installed" >&2
fi
