#!/usr/bin/env bash
# The demo program on a high-density screen (GDK_SCALE=2, run under xvfb-run):
#   e2e_hidpi.sh PROJECT1 WORKDIR
# The window is twice its logical size in screen pixels, and the chart is drawn at that
# density: its bars have sharp edges (no blend of red and white, which a 1x picture scaled up
# shows along every bar), with as much pure red as twice the 1x size gives.
set -u

project1=$1
workdir=$2
title='PlumeChart Demo - https://plumechart.example.org'

rm -rf "$workdir"
mkdir -p "$workdir"
cd "$workdir" || exit 1
export NO_AT_BRIDGE=1 GDK_SCALE=2

"$project1" >project1.out 2>project1.err &
pid=$!
trap 'kill "$pid" 2>/dev/null' EXIT

fail() {
  echo "not ok - $*"
  exit 1
}

window=$(timeout 30 xdotool search --sync --onlyvisible --name "^${title}\$" | head -n 1)
[ -n "$window" ] || fail "the main window appears"
eval "$(xdotool getwindowgeometry --shell "$window")"
# The client area is 762 x 558 logical pixels.
[ "$WIDTH" -eq 1524 ] && [ "$HEIGHT" -eq 1116 ] || fail "the window is ${WIDTH}x$HEIGHT, not 1524x1116"
echo "ok - the window is twice its logical size"

# Pixels of the chart's client box (8, 40, 746 x 510 logical) per colour: "count r g b".
colours() {
  convert chart.png -format %c histogram:info:- |
    sed -n 's/^ *\([0-9]*\): *( *\([0-9]*\), *\([0-9]*\), *\([0-9]*\)).*/\1 \2 \3 \4/p'
}
drawn() {
  timeout 30 import -window root -depth 8 PNG24:screen.png 2>/dev/null &&
    convert screen.png -crop "1492x1020+$((X + 16))+$((Y + 80))" +repage chart.png &&
    [ "$(colours | awk '$2 == 255 && $3 == 0 && $4 == 0 { n += $1 } END { print n + 0 }')" -gt 20000 ]
}
end=$((SECONDS + 20))
until drawn; do
  [ $SECONDS -lt $end ] || fail "the chart is drawn (pure red bars)"
  sleep 0.2
done
echo "ok - the chart is drawn"
blends=$(colours | awk '$2 == 255 && $3 == $4 && $3 >= 40 && $3 <= 215 { n += $1 } END { print n + 0 }')
[ "$blends" -lt 50 ] || fail "the bars have blurred edges ($blends pixels between red and white)"
echo "ok - the bars are sharp at the screen's density ($blends blended pixels)"
