#!/usr/bin/env bash
# Records standard output and exit status of every corpus document with each
# shipped configuration, so that a restructuring can prove it changes no
# output. Usage:
#   tools/record.sh OUTDIR [Ozrune] [corpus]     record into OUTDIR
#   tools/record.sh --compare DIR1 DIR2          list what differs
set -uo pipefail
if [[ "${1:-}" == "--compare" ]]; then
  a=$2 b=$3
  if diff -r -q "$a" "$b" >/dev/null; then
    echo "identical: $(find "$a" -type f | wc -l) files"
    exit 0
  fi
  diff -r -q "$a" "$b" | head -50
  exit 1
fi
cd "$(dirname "$0")/.."
out=${1:?usage: tools/record.sh OUTDIR [Ozrune] [corpus]}
bin=$(realpath "${2:-build/Ozrune}")
corpus=$(realpath "${3:-../shared/corpus}")
configs=("$PWD/config/ozHtml.xml" "$PWD/config/ozLaTeX.xml" "$PWD/config/ozCleanLaTeX.xml")
mkdir -p "$out"
out=$(realpath "$out")
pics=$(mktemp -d)
trap 'rm -rf "$pics"' EXIT
# Passwords of the corpus's encrypted documents, from its README.
password_for() {
  case "$(basename "$1")" in
    password_password_cryptoapi.doc) echo password ;;
    password_tika_binaryrc4.doc) echo tika ;;
    features-encrypted.doc) echo ozrune-demo ;;
    *) echo "" ;;
  esac
}
record_one() {  # doc config
  local doc=$1 cfg=$2 rel name pw args=()
  rel=${doc#"$corpus"/}
  name="${rel//\//__}.$(basename "$cfg" .xml)"
  pw=$(password_for "$doc")
  [[ -n $pw ]] && args+=(--password "$pw")
  # Pictures go to a private folder named the same for every run, so that
  # the references in the markup compare equal between recordings.
  local d
  d=$(mktemp -d -p "$pics")
  (cd "$d" && mkdir pics &&
    timeout 120 ${frozen:+faketime "2020-01-01 12:00:00"} "$bin" --config "$cfg" --dir pics "${args[@]}" "$doc" > "$out/$name.out" 2>/dev/null
    echo $? > "$out/$name.status")
  rm -rf "$d"
}
# TIME fields print the current time: freeze the clock when faketime is there
# (Debian's faketime package).
frozen=""
if command -v faketime >/dev/null; then
  frozen=1
else
  echo "record.sh: faketime is not installed; documents with TIME fields will differ" >&2
fi
export -f record_one password_for
export bin corpus out pics frozen
find "$corpus" -name '*.doc' -not -path '*/reference/*' | sort | while read -r doc; do
  for cfg in "${configs[@]}"; do printf '%s\0%s\0' "$doc" "$cfg"; done
done | xargs -0 -n 2 -P "$(nproc)" bash -c 'record_one "$0" "$1"'
echo "recorded $(find "$out" -name '*.status' | wc -l) conversions into $out"
