#!/usr/bin/env bash
# Takes the picture of the main window that the README shows: the real program on a private X
# server, imported a keyword file through a stand-in file dialog, photographed once its opening
# effect is over. Writes docs/screenshot.png (or the path given).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
out=$(realpath -m "${1:-docs/screenshot.png}")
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

PATH="$work/bin:$PATH" xvfb-run -a -s "-screen 0 480x420x24 -nolisten tcp" bash -c '
  set -e
  ./build/app/shoulu & pid=$!
  xdotool search --sync --onlyvisible --pid "$pid" >/dev/null
  sleep 1
  # 导入关键词 at (12, 292) 80 x 40 in the window at (50, 50).
  xdotool mousemove 102 362 click 1
  sleep 1
  xdotool mousemove 400 400
  sleep 0.5
  # The window is drawn 6 pixels inside its frame on every side: 371 x 331 at (56, 56).
  import -window root -crop 371x331+56+56 +repage "$1"
  kill "$pid"
' _ "$out"
echo "wrote $out"
