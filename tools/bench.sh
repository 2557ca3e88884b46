#!/usr/bin/env bash
# Times a whole conversion of the benchmark document and reports its peak
# memory. Usage: tools/bench.sh [document] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
doc=${1:-../shared/bench/big.doc}
runs=${2:-3}
if [[ ! -x build/Ozrune ]]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j"$(nproc)" --target Ozrune >/dev/null
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for i in $(seq "$runs"); do
  /usr/bin/time -f "run $i: %e s elapsed, %M KiB peak resident, exit %x" \
    build/Ozrune --config config/ozHtml.xml --dir "$out" "$doc" > "$out/out.html" 2> "$out/err.txt" || true
  tail -n 1 "$out/err.txt"
done
echo "output: $(wc -c < "$out/out.html") bytes, diagnostics: $(($(wc -l < "$out/err.txt") - 1)) lines"
