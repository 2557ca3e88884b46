#!/usr/bin/env bash
# Times whole conversions and reports their peak memory and, when valgrind
# is installed, their instruction count (callgrind; stable from machine to
# machine, unlike the time): the document (the benchmark document unless
# given) to HTML and to LaTeX, and a small document to HTML, which is mostly
# start-up. Given a second build, prints its figures beside those of the
# first (before/after in one run).
#
# Usage: tools/bench.sh [-b BUILD] [-a OTHER_BUILD] [document] [runs]
#   -b BUILD        the build directory (or Ozrune binary) to measure; default build
#   -a OTHER_BUILD  a second build to measure the same way, shown beside it
#   runs            timed runs per conversion (the best is shown); default 3
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
other=""
while getopts "b:a:h" opt; do
  case $opt in
    b) build=$OPTARG ;;
    a) other=$OPTARG ;;
    *) sed -n '2,13p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
doc=${1:-../shared/bench/big.doc}
runs=${2:-3}
small=../shared/corpus/simple.doc

binary_of() {  # a build directory or a binary
  if [[ -d $1 ]]; then echo "$1/Ozrune"; else echo "$1"; fi
}
if [[ $build == build && ! -x build/Ozrune ]]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j3 --target Ozrune >/dev/null
fi
bins=("$(realpath "$(binary_of "$build")")")
[[ -n $other ]] && bins+=("$(realpath "$(binary_of "$other")")")
for b in "${bins[@]}"; do
  [[ -x $b ]] || { echo "no program at $b" >&2; exit 1; }
done
have_valgrind=false
command -v valgrind >/dev/null && have_valgrind=true

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir -p "$out/pics"

# One conversion measured: "seconds KiB instructions bytes diagnostics".
measure() {  # binary config document
  local bin=$1 cfg=$2 d=$3 best="" kib=0 ins="n/a" i t m
  for i in $(seq "$runs"); do
    /usr/bin/time -o "$out/time" -f "%e %M" "$bin" --config "$cfg" --dir "$out/pics" "$d" > "$out/out" 2> "$out/err" || true
    read -r t m < "$out/time"
    if [[ -z $best ]] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
    (( m > kib )) && kib=$m
  done
  if $have_valgrind; then
    valgrind --tool=callgrind --callgrind-out-file="$out/cg" --log-file="$out/vg" \
      "$bin" --config "$cfg" --dir "$out/pics" "$d" > /dev/null 2>&1 || true
    ins=$(sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$out/vg" | tail -n 1)
    ins=${ins:-n/a}
  fi
  echo "$best $kib $ins $(wc -c < "$out/out") $(wc -l < "$out/err")"
}

human() {  # instructions in M or G
  [[ $1 == n/a ]] && { echo "n/a"; return; }
  awk -v n="$1" 'BEGIN { if (n >= 1e9) printf "%.3f G", n / 1e9; else printf "%.2f M", n / 1e6 }'
}

cases=("$(basename "$doc") HTML|config/ozHtml.xml|$doc"
       "$(basename "$doc") LaTeX|config/ozLaTeX.xml|$doc"
       "$(basename "$small") HTML|config/ozHtml.xml|$small")
echo "runs: $runs per conversion (best time, highest peak); instructions: $($have_valgrind && echo callgrind || echo "valgrind not installed")"
for k in "${!bins[@]}"; do echo "build $((k + 1)): ${bins[$k]}"; done
if [[ ${#bins[@]} == 2 ]]; then
  printf '%-22s %-30s %-30s\n' "conversion" "build 1: time, peak, instr." "build 2: time, peak, instr."
else
  printf '%-22s %-30s\n' "conversion" "time, peak, instructions"
fi
for c in "${cases[@]}"; do
  IFS='|' read -r name cfg d <<< "$c"
  line=$(printf '%-22s' "$name")
  notes=""
  for k in "${!bins[@]}"; do
    read -r t kib ins bytes diag <<< "$(measure "${bins[$k]}" "$cfg" "$d")"
    line+=$(printf ' %-30s' "${t} s, ${kib} KiB, $(human "$ins")")
    notes+=" build $((k + 1)): output ${bytes} bytes, ${diag} diagnostic lines;"
  done
  echo "$line"
  echo "  ${notes# }"
done
