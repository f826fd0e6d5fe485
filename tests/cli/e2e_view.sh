#!/usr/bin/env bash
# End-to-end test of `plumechart view` on a real X display (run it under xvfb-run):
#   e2e_view.sh PLUMECHART E2E_TOOL WORKDIR
# Opens a chart of 200 values in a window and drives it with xdotool: the wheel in the plot
# and over the X axis, a drag, a shift+drag box, a double click and the keys. After each step
# `s` saves the chart and prints the ranges shown, which the checks read; the saved picture is
# compared with the window on the screen, and Ctrl+C's copy (read with xclip) with the saved
# picture. Every wait is bounded.
set -u

plumechart=$1
tool=$2
workdir=$3

. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
enter_workdir "$workdir"

{
  echo "x,wave,ramp"
  for i in $(seq 0 200); do
    echo "$i,$(((i * 7) % 100 - 50)),$((i / 2))"
  done
} >data.csv

"$plumechart" view data.csv -o shown.png --size 600x400 --no-legend >view.out 2>view.err &
pid=$!
cleanup() { kill "$pid" 2>/dev/null; }
trap cleanup EXIT

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^plumechart - data.csv$' | head -n 1)
check "the window appears with the file's name" test -n "$window"
[ -n "$window" ] || finish
eval "$(xdotool getwindowgeometry --shell "$window")"
check "the client area is the chart's size" test "$WIDTH" -eq 600 -a "$HEIGHT" -eq 400
wx=$X
wy=$Y
# Xvfb has no window manager: the keyboard goes to the window once it is focused and clicked.
xdotool windowfocus --sync "$window"
xdotool mousemove $((wx + 300)) $((wy + 200)) click 1
sleep 0.3

# shown: presses s and prints the ranges of the new save line as "x0 x1 y0 y1". (It runs in
# a subshell: the count of saves before is taken from the file.)
shown() {
  local saves=$(($(grep -c '^plumechart: saved' view.out) + 1))
  xdotool key s
  local end=$((SECONDS + 10))
  while [ "$(grep -c '^plumechart: saved' view.out)" -lt "$saves" ] && [ $SECONDS -lt $end ]; do
    sleep 0.1
  done
  grep '^plumechart: saved' view.out | tail -n 1 |
    sed -n 's/.*(X \(.*\) \.\. \(.*\), Y \(.*\) \.\. \(.*\))$/\1 \2 \3 \4/p'
}
# is EXPRESSION: awk's verdict on numbers.
is() { awk "BEGIN { exit !($1) }"; }

read -r fx0 fx1 fy0 fy1 <<<"$(shown)"
check "all data is shown at first" is "$fx0 <= 0 && $fx1 >= 200 && $fy0 <= -50 && $fy1 >= 100"

# The plot's middle: the wheel away from the user zooms in about the pointer.
xdotool mousemove $((wx + 300)) $((wy + 200)) click 4
sleep 0.3
read -r x0 x1 y0 y1 <<<"$(shown)"
check "the wheel zooms both axes in" is "$x1 - $x0 < 0.85 * ($fx1 - $fx0) && $y1 - $y0 < 0.85 * ($fy1 - $fy0)"
check "the zoom keeps the pointer's values inside" is "$x0 > $fx0 && $x1 < $fx1"

timeout 30 import -window root -depth 8 "PNG24:screen.png" 2>/dev/null
# The chart's client area: inside its one-pixel border.
convert screen.png -crop "598x398+$((wx + 1))+$((wy + 1))" +repage window.png
differing=$(compare -metric AE window.png shown.png /dev/null 2>&1)
check "the saved chart is what the window shows ($differing pixels differ)" test "$differing" = 0

# Ctrl+C: the clipboard offers the chart as shown, as PNG and as SVG.
xdotool key ctrl+c
sleep 0.5
targets=$(timeout 10 xclip -selection clipboard -t TARGETS -o 2>/dev/null)
check "the clipboard offers image/png" grep -qx 'image/png' <<<"$targets"
check "the clipboard offers image/svg+xml" grep -qx 'image/svg+xml' <<<"$targets"
timeout 10 xclip -selection clipboard -t image/png -o >copied.png 2>/dev/null
check "the copied PNG is the saved chart" cmp -s copied.png shown.png
timeout 10 xclip -selection clipboard -t image/svg+xml -o >copied.svg 2>/dev/null
check "the copied SVG is an SVG of the chart's size" grep -q '<svg[^>]*width="598px" height="398px"' copied.svg

xdotool key Home
sleep 0.3
read -r x0 x1 y0 y1 <<<"$(shown)"
check "Home shows all data again" is "$x0 == $fx0 && $x1 == $fx1 && $y0 == $fy0 && $y1 == $fy1"

# Below the plot, over the X axis labels: only X zooms.
xdotool mousemove $((wx + 300)) $((wy + 400 - 45)) click 4
sleep 0.3
read -r x0 x1 y0 y1 <<<"$(shown)"
check "the wheel over the X axis zooms X only" is "$x1 - $x0 < 0.85 * ($fx1 - $fx0) && $y0 == $fy0 && $y1 == $fy1"

xdotool mousemove $((wx + 300)) $((wy + 200)) click --repeat 2 --delay 80 1
sleep 0.3
read -r x0 x1 y0 y1 <<<"$(shown)"
check "a double click shows all data again" is "$x0 == $fx0 && $x1 == $fx1"

# A drag of 100 pixels to the right: the data follows, the view shows smaller X.
xdotool mousemove $((wx + 250)) $((wy + 200)) mousedown 1
for step in 1 2 3 4 5; do
  xdotool mousemove $((wx + 250 + 20 * step)) $((wy + 200))
  sleep 0.05
done
xdotool mouseup 1
sleep 0.3
read -r x0 x1 y0 y1 <<<"$(shown)"
check "a drag pans" is "$x0 < $fx0 - 10 && ($x1 - $x0) - ($fx1 - $fx0) < 1e-6 && ($fx1 - $fx0) - ($x1 - $x0) < 1e-6"

xdotool key Home
sleep 0.3
# A box from the plot's middle 150 pixels right and 80 down, shift held.
xdotool mousemove $((wx + 250)) $((wy + 150)) keydown shift mousedown 1
for step in 1 2 3 4 5; do
  xdotool mousemove $((wx + 250 + 30 * step)) $((wy + 150 + 16 * step))
  sleep 0.05
done
xdotool mouseup 1 keyup shift
sleep 0.3
read -r x0 x1 y0 y1 <<<"$(shown)"
check "a shift+drag zooms to the box" is "$x0 > $fx0 && $x1 < $fx1 && $y0 > $fy0 && $y1 < $fy1 && $x1 - $x0 < 0.5 * ($fx1 - $fx0)"

xdotool key Home plus
sleep 0.3
read -r x0 x1 y0 y1 <<<"$(shown)"
check "+ zooms in" is "$x1 - $x0 < 0.85 * ($fx1 - $fx0)"
xdotool key Right
sleep 0.3
read -r rx0 rx1 ry0 ry1 <<<"$(shown)"
check "the right arrow moves the view right" is "$rx0 > $x0 && $ry0 == $y0"
xdotool key minus Home
sleep 0.3
read -r x0 x1 y0 y1 <<<"$(shown)"
check "- and Home: all data again" is "$x0 == $fx0 && $x1 == $fx1"

# screen PNG: the chart's client area as the screen shows it now.
screen() {
  timeout 30 import -window root -depth 8 "PNG24:screen.png" 2>/dev/null
  convert screen.png -crop "598x398+$((wx + 1))+$((wy + 1))" +repage "$1"
}
# tooltip PNG: the height of the tooltip's pale yellow box in the picture, 0 without one.
tooltip() {
  local count
  count=$(convert "$1" -fill black +opaque '#FFFFE1' -fill white -opaque '#FFFFE1' \
    -format '%[fx:int(mean*w*h+0.5)]' info:)
  if [ "$count" -eq 0 ]; then
    echo 0
  else
    convert "$1" -fill black +opaque '#FFFFE1' -fill white -opaque '#FFFFE1' -trim -format '%h' info:
  fi
}
# count COLOUR PNG: the pixels of that colour.
count() {
  convert "$2" -fill black +opaque "$1" -fill white -opaque "$1" -format '%[fx:int(mean*w*h+0.5)]' info:
}

# The default crosshair: the nearest value, one line.
xdotool mousemove $((wx + 300)) $((wy + 200))
sleep 0.1
xdotool mousemove $((wx + 302)) $((wy + 201))
sleep 0.3
screen nearest.png
nearest=$(tooltip nearest.png)
check "the pointer shows the nearest value in a tooltip" test "$nearest" -gt 0

exited() { ! kill -0 "$pid" 2>/dev/null; }
# close: closes the window and waits, bounded, for the program to end.
close() {
  "$tool" close "$window"
  local end=$((SECONDS + 20))
  while ! exited && [ $SECONDS -lt $end ]; do sleep 0.2; done
  check "closing the window ends the program ($1)" exited
}
close "first window"

# open ARGS...: starts a viewer of data.csv with the options given and waits for its window.
open() {
  "$plumechart" view data.csv -o shown.png --size 600x400 "$@" >view.out 2>>view.err &
  pid=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --name '^plumechart - data.csv$' | head -n 1)
  [ -n "$window" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$window")"
  wx=$X
  wy=$Y
  xdotool windowfocus --sync "$window"
  xdotool mousemove $((wx + 300)) $((wy + 200)) click 1
  sleep 0.3
}

# With the legend and every series' value at the pointer's X.
if open --crosshair every; then
  xdotool mousemove $((wx + 300)) $((wy + 200))
  sleep 0.1
  xdotool mousemove $((wx + 302)) $((wy + 201))
  sleep 0.3
  screen every.png
  every=$(tooltip every.png)
  check "--crosshair every lists both series ($every against $nearest rows)" \
    is "$every > 1.5 * $nearest"

  # The legend entry of the first series: the red line of its symbol, the only horizontal run
  # of red pixels (the steep wave has none).
  shown >/dev/null
  cp shown.png before.png
  spot=$(convert before.png txt:- | awk -F'[,: ]+' '/#FF0000/ {
    if ($2 == ry && $1 == rx + 1) { run++ } else { run = 1; sx = $1 }
    rx = $1; ry = $2
    if (run == 8) { print sx + 3, ry; exit } }')
  check "the legend shows the first series in red" test -n "$spot"
  read -r lx ly <<<"$spot"
  xdotool mousemove $((wx + 1 + lx)) $((wy + 1 + ly)) click 1
  sleep 0.3
  shown >/dev/null
  cp shown.png hidden.png
  check "a click on the legend entry hides the series" \
    is "$(count '#FF0000' before.png) > 100 && $(count '#FF0000' hidden.png) == 0"
  check "the hidden series keeps its grey legend entry" \
    is "$(count '#808080' hidden.png) > $(count '#808080' before.png)"
  xdotool mousemove $((wx + 1 + lx)) $((wy + 1 + ly)) click 1
  sleep 0.3
  shown >/dev/null
  check "a second click shows it again" cmp -s shown.png before.png
  close "legend window"
fi

if open --crosshair none --no-legend; then
  xdotool mousemove $((wx + 300)) $((wy + 200))
  sleep 0.1
  xdotool mousemove $((wx + 302)) $((wy + 201))
  sleep 0.3
  screen none.png
  check "--crosshair none shows no tooltip" test "$(tooltip none.png)" -eq 0
  close "window without crosshair"
fi
check "the program reports no toolkit errors" bash -c "! grep -E 'CRITICAL|ERROR' view.err"
finish
