#!/usr/bin/env bash
# Lists the functions of the five libraries that the Ozrune executable never
# reaches: a release build with one section per function, linked with
# --gc-sections, prints each section it drops. Each dropped function is then
# marked "test" when tests/ or fuzz/ call it, "design" when the interface documents name
# it (in backticks), else "delete".
# Usage: tools/voice/unused.sh build-dir docs-dir > unused-draft.txt
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=${1:-build-gc}
design=${2:?usage: tools/voice/unused.sh BUILD-DIR DOCS-DIR}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS="-ffunction-sections -fdata-sections" \
  -DCMAKE_EXE_LINKER_FLAGS="-Wl,--gc-sections -Wl,--print-gc-sections" >/dev/null
touch engine/Ozrune.cpp
cmake --build "$dir" -j3 --target Ozrune 2>&1 | python3 tools/voice/unused_filter.py "$design"
