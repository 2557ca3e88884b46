#!/usr/bin/env bash
# Fuzzes the whole conversion for a given number of seconds (default 60).
#   tools/fuzz.sh [seconds] [workers] [extra libFuzzer flags...]
# Builds the libFuzzer target with clang into build-fuzz, seeds it with the
# shared corpus and the test fixtures, and keeps what it learns in
# build-fuzz/corpus. The documents' own diagnostics are silenced (run
# build-fuzz/fuzz/ozrune_fuzz on one input to see them). Findings (crashes,
# leaks, timeouts, out-of-memory) land in build-fuzz/findings/<time of the
# run>/; the status is nonzero when there is one. An input that finishes but
# slowly is kept there too (slow-unit-*) and listed, but is not a finding.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
workers=${2:-1}
shift $(( $# > 2 ? 2 : $# ))
dir=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -DOZ_FUZZ=ON -DOZ_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j"$(( workers > 3 ? workers : 3 ))" --target ozrune_fuzz >/dev/null
findings="$dir/findings/$(date +%Y%m%d-%H%M%S)"
mkdir -p "$dir/corpus" "$findings"
seeds=()
for s in ../shared/corpus tests/fixtures; do
  [[ -d $s ]] && seeds+=("$s")
done
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
flags=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -malloc_limit_mb=1024
       -max_len=1048576 -close_fd_mask=2 -artifact_prefix="$findings/" -print_final_stats=1)
if (( workers > 1 )); then
  flags+=(-fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
fi
status=0
"$dir/fuzz/ozrune_fuzz" "${flags[@]}" "$@" "$dir/corpus" "${seeds[@]}" || status=$?
if compgen -G "$findings/slow-unit-*" >/dev/null; then
  echo "slow inputs (not findings) in $findings:" >&2
  (cd "$findings" && ls slow-unit-*) >&2
fi
found=()
for kind in crash leak timeout oom; do
  for f in "$findings/$kind-"*; do
    [[ -e $f ]] && found+=("$(basename "$f")")
  done
done
if (( ${#found[@]} )); then
  echo "findings in $findings:" >&2
  printf '%s\n' "${found[@]}" >&2
  exit 1
fi
exit $status
