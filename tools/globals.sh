#!/usr/bin/env bash
# Lists the writable objects (in .data, .bss and their thread-local kin) of
# the five libraries: a conversion keeps its state in its own objects, so
# this list should stay empty.  Usage: tools/globals.sh [build-dir]
set -euo pipefail
dir=${1:-build}
for lib in storage crypto model graphics engine; do
  objdump -t "$dir/liboz_$lib.a" |
    awk -v lib="$lib" '$0 ~ / O / && ($4 ~ /^\.(data|bss|tdata|tbss)/) && $4 !~ /^\.data\.rel\.ro/ && $NF !~ /^DW\.ref/ {print lib": "$NF}'
done | c++filt | sort -u
