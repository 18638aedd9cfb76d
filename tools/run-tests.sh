#!/usr/bin/env bash
# Builds and runs the whole test suite three times: a normal build, an AddressSanitizer +
# UndefinedBehaviorSanitizer build, and the threading tests under ThreadSanitizer; then the
# fuzzers for a bounded time, and the parts ported to Windows, cross-built and tested under
# wine. X11 tests get a private Xvfb through xvfb-run.
# The ThreadSanitizer and fuzz stages build only the programs their tests run. The builds share
# ccache with paths taken relative to the checkout, so a clone elsewhere hits the same cache.
# Each stage reports how long it took, and the run its whole time at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/install-deps.sh

jobs=${JOBS:-$(nproc)}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tools/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-suppressions=$root/tools/tsan.supp:halt_on_error=1:second_deadlock_stack=1}

configure() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSHOULU_WERROR=ON \
    -DSHOULU_DEBUG_INFO=lines "$@" >/dev/null
}

build() {  # dir, [target]
  cmake --build "$1" -j "$jobs" ${2:+--target "$2"}
}

minutes() {  # seconds
  echo "$(($1 / 60)) min $(($1 % 60)) s"
}
run_start=$SECONDS
stage_start=$SECONDS
begin() {  # title
  echo "== $1"
  stage_start=$SECONDS
}
took() {  # title
  echo "== $1 took $(minutes $((SECONDS - stage_start)))"
}

run_ctest() {  # dir, extra ctest args...
  local dir=$1; shift
  xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"
}

stage=${1:-all}
if [[ $stage == all || $stage == format ]]; then
  begin "format and layering checks"
  bash tools/check-format.sh
  python3 tools/check-layers.py
  took "format and layering checks"
fi
if [[ $stage == all || $stage == normal ]]; then
  begin "normal build"
  configure build
  build build
  run_ctest build
  took "normal build"
fi
if [[ $stage == all || $stage == asan ]]; then
  begin "AddressSanitizer + UndefinedBehaviorSanitizer build"
  configure build-asan -DSHOULU_SANITIZE=address -DSHOULU_BENCH=OFF
  build build-asan
  run_ctest build-asan -LE nosan
  took "AddressSanitizer + UndefinedBehaviorSanitizer build"
fi
if [[ $stage == all || $stage == tsan ]]; then
  begin "ThreadSanitizer build (threading tests)"
  configure build-tsan -DSHOULU_SANITIZE=thread -DSHOULU_BENCH=OFF
  build build-tsan threading_tests
  run_ctest build-tsan -L threading
  took "ThreadSanitizer build (threading tests)"
fi
if [[ $stage == all || $stage == fuzz ]] && [ -f tests/fuzz/CMakeLists.txt ]; then
  begin "fuzzers (bounded time each)"
  CC=clang CXX=clang++ configure build-fuzz -DSHOULU_FUZZ=ON -DSHOULU_BENCH=OFF
  build build-fuzz fuzzers
  ctest --test-dir build-fuzz --output-on-failure -j "$jobs" -L fuzz
  took "fuzzers (bounded time each)"
fi
if [[ $stage == all || $stage == windows ]]; then
  begin "Windows build (cross-compiled, tests under wine)"
  JOBS=$jobs bash tools/windows/build.sh
  took "Windows build (cross-compiled, tests under wine)"
fi
echo "== the whole run ($stage) took $(minutes $((SECONDS - run_start)))"
