#!/usr/bin/env bash
# Checks that the C++ lines changed against a base revision are formatted as .clang-format says.
# Only changed lines count, so the check can be used before the whole tree has been formatted.
#   bash tools/check-format.sh [BASE]     (default: origin/main when it exists, else main)
# Prints the reformatting it would make and exits 1 when there is any; 2 when it cannot run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

base=${1:-}
if [[ -z $base ]]; then
  if git rev-parse -q --verify origin/main >/dev/null; then base=origin/main; else base=main; fi
fi
if ! git rev-parse -q --verify "$base^{commit}" >/dev/null; then
  echo "check-format: no revision named '$base'" >&2
  exit 2
fi
if ! command -v git-clang-format >/dev/null || ! command -v clang-format >/dev/null; then
  echo "check-format: needs clang-format and git-clang-format (Debian package clang-format)" >&2
  exit 2
fi

# The working tree against the merge base, so the base's own later changes do not count.
since=$(git merge-base "$base" HEAD)
out=$(git clang-format --diff --extensions h,hpp,c,cc,cpp "$since" -- 2>&1) || true
if grep -q '^diff --git\|^--- \|^+++ ' <<<"$out"; then
  echo "$out"
  echo "check-format: the lines above are not formatted; run: git clang-format $since" >&2
  exit 1
fi
echo "check-format: changed lines since $(git rev-parse --short "$since") are formatted"
