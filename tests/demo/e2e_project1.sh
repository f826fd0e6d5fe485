#!/usr/bin/env bash
# End-to-end test of the demo program on a real X display (run it under xvfb-run):
#   e2e_project1.sh PROJECT1 E2E_TOOL WORKDIR
# Starts Project1 in WORKDIR, finds its window, checks size and chart pixels, moves the
# pointer over the plot and out of it, switches to monochrome, saves the chart through the
# "Save to WMF" button and its message box, and closes the window. Every wait is bounded.
set -u

project1=$1
tool=$2
workdir=$3
title='PlumeChart Demo - https://plumechart.example.org'

. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
enter_workdir "$workdir"

"$project1" >project1.out 2>project1.err &
pid=$!
cleanup() { kill "$pid" 2>/dev/null; }
trap cleanup EXIT

shot() {  # shot NAME: a screenshot of the whole screen
  timeout 30 import -window root -depth 8 "PNG24:$1" 2>/dev/null
}
# Waits up to `seconds` for a command to succeed.
wait_for() {  # wait_for SECONDS COMMAND...
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  while [ $SECONDS -lt $end ]; do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

window=$(timeout 30 xdotool search --sync --onlyvisible --name "^${title}\$" | head -n 1)
check "the main window appears with its caption" test -n "$window"
[ -n "$window" ] || finish

eval "$(xdotool getwindowgeometry --shell "$window")"
# The form is 778 x 596 with its frame; the window's client area is 762 x 558.
check "the client area is 762 x 558" test "$WIDTH" -eq 762 -a "$HEIGHT" -eq 558
wx=$X
wy=$Y
# The chart's box on the screen, its border included: 8 pixels in, 40 down, 746 x 510.
cx=$((wx + 8))
cy=$((wy + 40))
chart_box="$cx $cy 746 510"
# Label1's box, wide enough for the longest caption.
label_box="$((wx + 256)) $((wy + 15)) 200 18"

coloured() {  # coloured SHOT: the number of clearly coloured chart pixels
  "$tool" saturated "$1" $chart_box
}
chart_in_colour() {
  shot colour.png && [ "$(coloured colour.png)" -gt 2000 ]
}
check "the chart is drawn in colour" wait_for 20 chart_in_colour
# The chart's single border: one pixel on every side of its outer box, apart from the form
# around it and from the chart's client area inside it.
frame_pixels=$("$tool" frame colour.png $chart_box)
check "the chart has its border on all four sides" test "$frame_pixels" -eq $(((746 - 2 + 510 - 2) * 2))

shot before.png
label_changed() {  # label_changed OLD NEW: the label's pixels differ
  shot "$2" && [ "$("$tool" differ "$1" "$2" $label_box)" -gt 20 ]
}
# The middle of the chart lies in its plot area: the label shows the values there.
xdotool mousemove $((cx + 373)) $((cy + 300))
check "the label shows values over the plot" wait_for 10 label_changed before.png over.png
# The chart's top-left corner is margin: "Out of Chart".
xdotool mousemove $((cx + 3)) $((cy + 3))
check "the label changes when the pointer leaves the plot" wait_for 10 label_changed over.png out.png

# Button1 (8, 9, 105 x 25) switches to monochrome: no coloured pixels are left.
xdotool mousemove $((wx + 60)) $((wy + 21)) click 1
chart_monochrome() {
  shot mono.png && [ "$(coloured mono.png)" -lt 20 ]
}
check "Monochrome turns the bars black and white" wait_for 10 chart_monochrome

# Button2 (120, 9, 105 x 25) saves the chart and confirms in a message box.
xdotool mousemove $((wx + 172)) $((wy + 21)) click 1
dialog=$(timeout 30 xdotool search --sync --onlyvisible --name '^Project1$' | head -n 1)
check "Save to WMF shows a message box" test -n "$dialog"
if [ -n "$dialog" ]; then
  shot message.png
  # Confirmed with a click on its OK button, which spans the bottom of the box.
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 22)) click 1
  dialog_gone() { ! xdotool search --onlyvisible --name '^Project1$' >/dev/null 2>&1; }
  check "the message box closes when confirmed" wait_for 10 dialog_gone
fi
check "test.emf is an enhanced metafile" "$tool" emf test.emf

# A larger window: the anchored chart grows with it and is laid out for its new width, so
# bars (monochrome patterns are black and white; Button1 first switches back to colour) reach
# into the band right of the old window.
xdotool mousemove $((wx + 60)) $((wy + 21)) click 1
xdotool windowsize "$window" 1000 700
chart_grown() {
  shot grown.png && [ "$("$tool" saturated grown.png $((wx + 770)) $((wy + 40)) 220 650)" -gt 200 ]
}
check "the chart follows a resize of the window" wait_for 10 chart_grown

# Closing the window ends the program cleanly.
"$tool" close "$window"
exited() { ! kill -0 "$pid" 2>/dev/null; }
check "closing the window ends the program" wait_for 30 exited
status=255
if exited; then
  wait "$pid"
  status=$?
fi
check "the program exits with status 0" test "$status" -eq 0
check "the program reports no toolkit errors" bash -c "! grep -E 'CRITICAL|ERROR' project1.err"
finish
