#!/usr/bin/env bash
# Builds and installs Ozrune, then converts the sample document to sample.html
# (its picture to sample0.png).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DOZ_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
cmake --install build >/dev/null
build/Ozrune --dir . tests/fixtures/sample.doc > sample.html
echo "Converted tests/fixtures/sample.doc to sample.html (its picture: sample0.png)" >&2
