#!/usr/bin/env bash
# Installs the Debian packages Ozrune needs, only those that are missing.
# Usage: tools/deps.sh [--test]   (--test adds what the test suite needs)
# Needs root only when something is missing.
set -euo pipefail
pkgs=(cmake make g++ libexpat1-dev pkg-config libmagick++-dev zlib1g-dev)
if [[ "${1:-}" == "--test" ]]; then
  pkgs+=(libgtest-dev python3 python3-olefile tidy clang libclang-rt-14-dev)
  # strace counts the opens of a conversion; util-linux runs one as another
  # user (setpriv), under a file size limit (prlimit) or on its own tmpfs (unshare).
  pkgs+=(strace util-linux)
  # pdflatex for the LaTeX configurations; Cyrillic support for koi8-r output.
  pkgs+=(texlive-latex-base texlive-lang-cyrillic)
  # pdftotext, to read a compiled PDF's text back.
  pkgs+=(poppler-utils)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  if ((EUID != 0)); then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them as root (apt-get install ${missing[*]}), then run this again." >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
