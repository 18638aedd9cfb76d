#!/usr/bin/env bash
# Checks that every C++ file git tracks is formatted as .clang-format says.
#   bash tools/check-format.sh          the whole tree
#   bash tools/check-format.sh FILE...  only these files
# Names each file that is not formatted and exits 1 when there is any; 2 when it cannot run.
# `clang-format -i FILE...` formats them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if ! command -v clang-format >/dev/null; then
  echo "check-format: needs clang-format (Debian package clang-format)" >&2
  exit 2
fi
if (($#)); then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.h' '*.hpp' '*.c' '*.cc' '*.cpp')
fi
# One run over all files: each complaint starts with the file's name.
mapfile -t unformatted < <(clang-format --dry-run "${files[@]}" 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning:.*/\1/p' | sort -u)
if ((${#unformatted[@]})); then
  printf '%s\n' "${unformatted[@]}"
  echo "check-format: ${#unformatted[@]} file(s) above are not formatted; run: clang-format -i FILE..." >&2
  exit 1
fi
echo "check-format: ${#files[@]} file(s) formatted"
