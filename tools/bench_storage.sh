#!/bin/sh
# Storage benchmark: builds a compound file of SIZE_MB megabytes (default 100)
# with the library's writer, then times opening it and reading every stream.
# Both should grow linearly with the size: run with 50 and 100 to compare.
#
#   tools/bench_storage.sh [BUILD_DIR] [SIZE_MB]
#
# BUILD_DIR is a configured build of this tree (default build-bench); the
# storage library is built there and the tool is compiled against it.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
size=${2:-100}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DOZ_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target oz_storage -j3 >/dev/null
lib=$(find "$build" -name liboz_storage.a | head -n 1)
${CXX:-c++} -std=c++20 -O2 -I"$root" "$root/tools/cfb_tool.cpp" "$lib" -o "$work/cfb_tool"

file="$work/bench.cfb"
echo "writing ${size} MB compound file"
/usr/bin/time -f "write: %e s, %M KB max resident" "$work/cfb_tool" write "$file" "$size" 2>&1 | grep -v mmap
ls -l "$file" | awk '{print "file size:", $5, "bytes"}'
echo "opening and reading every stream"
/usr/bin/time -f "read: %e s, %M KB max resident" "$work/cfb_tool" readq "$file"
