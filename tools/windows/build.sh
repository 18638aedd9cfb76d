#!/usr/bin/env bash
# Cross-builds the parts of shoulu ported to Windows into build-windows (or $SHOULU_WINDOWS_BUILD) and runs their tests
# under wine64, in a wine prefix inside that folder (made on the first run, about 10 s).
# Arguments after the script's name go to ctest (e.g. -R utf16).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
dir=$(realpath -m "${SHOULU_WINDOWS_BUILD:-build-windows}")
jobs=${JOBS:-$(nproc)}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}

for tool in x86_64-w64-mingw32-g++-posix /usr/lib/wine/wine64; do
  if ! command -v "$tool" >/dev/null; then
    echo "tools/windows/build.sh: $tool is missing; run tools/install-deps.sh" >&2
    exit 1
  fi
done

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSHOULU_WERROR=ON \
  -DSHOULU_DEBUG_INFO=lines -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
  >/dev/null
cmake --build "$dir" -j "$jobs"
status=0
ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@" || status=$?
# Let the prefix's wine server finish (it stays a few seconds after the last program), so no
# process of this run outlives it.
WINEPREFIX="$dir/wine-prefix" /usr/lib/wine/wineserver -w || true
exit "$status"
