#!/usr/bin/env bash
# A picture of the demo's window on an X display without a user, such as Xvfb:
#   demo-screen.sh PROGRAM OUTPUT.png [ARGUMENTS...]
# Starts the demo, waits (at most 60 s) for its window, writes the window to
# OUTPUT.png and closes the demo. Called by tools/demo.sh under xvfb-run.
set -euo pipefail
demo=$1
output=$2
shift 2
title='PlumeChart Demo - https://plumechart.example.org'
export NO_AT_BRIDGE=1  # no accessibility bus on a virtual screen

log=$(mktemp)
"$demo" "$@" >"$log" 2>&1 &
pid=$!
cleanup() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -f "$log"
}
trap cleanup EXIT

window=""
for _ in $(seq 300); do
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "the demo stopped before its window appeared:" >&2
    cat "$log" >&2
    exit 1
  fi
  window=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && break
  sleep 0.2
done
if [ -z "$window" ]; then
  echo "the demo's window did not appear within 60 seconds" >&2
  exit 1
fi
# The window is mapped before GTK has drawn it: give the first frame a moment.
sleep 1
tmp=$output.tmp.png
import -window "$window" -depth 8 "PNG24:$tmp"
mv "$tmp" "$output"
