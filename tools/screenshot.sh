#!/usr/bin/env bash
# Takes the picture of the main window that the README shows: the real program on a private X
# server, imported a keyword file through a stand-in file dialog, photographed once its opening
# effect is over. Writes docs/screenshot.png (or the path given); with `--scale S` the program
# runs at SHOULU_SCALE=S and the picture is docs/screenshot-Sx.png, S device pixels a unit.
#   tools/screenshot.sh [--scale S] [PATH]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scale=1
if [ "${1:-}" = "--scale" ]; then
  scale=${2:?"--scale needs a number"}
  shift 2
fi
# Layout units to device pixels at the scale.
px() { awk -v v="$1" -v s="$scale" 'BEGIN { printf "%d", v * s + 0.5 }'; }
[ "$(px 1)" -ge 1 ] || { echo "screenshot: --scale $scale is no scale" >&2; exit 64; }
default=docs/screenshot.png
[ "$scale" = 1 ] || default="docs/screenshot-${scale}x.png"
out=$(realpath -m "${1:-$default}")
bash tools/install-deps.sh
command -v import >/dev/null || { apt-get update -q && apt-get install -y -q imagemagick; }
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target shoulu >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A few keywords in code page 936, and a file dialog that picks them.
printf '%s\r\n' 百度收录量 关键词查询 "Linux 桌面程序" 收录 | iconv -f UTF-8 -t GB18030 >"$work/keywords.txt"
mkdir -p "$work/bin"
cat >"$work/bin/zenity" <<STUB
#!/bin/sh
echo "$work/keywords.txt"
STUB
chmod +x "$work/bin/zenity"

# 导入关键词 at (12, 292) 80 x 40 in the window at (50, 50); the window is drawn 6 units inside
# its frame on every side: 371 x 331 at (56, 56).
PATH="$work/bin:$PATH" SHOULU_SCALE="$scale" \
  xvfb-run -a -s "-screen 0 $(px 480)x$(px 420)x24 -nolisten tcp" bash -c '
  set -e
  ./build/app/shoulu & pid=$!
  xdotool search --sync --onlyvisible --pid "$pid" >/dev/null
  sleep 1
  xdotool mousemove "$2" "$3" click 1
  sleep 1
  xdotool mousemove "$4" "$4"
  sleep 0.5
  import -window root -crop "$5" +repage "$1"
  kill "$pid"
' _ "$out" "$(px 102)" "$(px 362)" "$(px 400)" "$(px 371)x$(px 331)+$(px 56)+$(px 56)"
echo "wrote $out"
