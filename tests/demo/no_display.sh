#!/usr/bin/env bash
# Project1 without a usable display: one line naming the problem and how to run it, status 1.
#   no_display.sh PROJECT1
set -u
project1=$1
passed=0
failed=0
expect() {  # expect LABEL EXPECTED_LINE ENV...
  local label=$1 expected=$2
  shift 2
  local output status
  output=$(timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY "$@" "$project1" 2>&1 </dev/null)
  status=$?
  if [ "$status" -eq 1 ] && [ "$output" = "$expected" ]; then
    echo "ok - $label"
    passed=$((passed + 1))
  else
    echo "not ok - $label (status $status): $output"
    failed=$((failed + 1))
  fi
}
hint="run it on a desktop or under xvfb-run"
expect "no DISPLAY" "Project1: cannot open a display (DISPLAY is not set); $hint"
expect "DISPLAY without a server" \
  "Project1: cannot open a display (no X server answers at DISPLAY=:4711); $hint" DISPLAY=:4711
expect "WAYLAND_DISPLAY without a compositor" \
  "Project1: cannot open a display (no Wayland compositor answers at WAYLAND_DISPLAY=plume-none-0); $hint" \
  WAYLAND_DISPLAY=plume-none-0
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
