#!/usr/bin/env bash
# Installs what is missing, builds, and starts the demo program. The demo runs in the caller's
# directory, so the files it saves land where the user started it.
#   On a desktop (DISPLAY or WAYLAND_DISPLAY set) the demo opens its window there.
#   Without one it runs on a virtual screen (Xvfb), writes a picture of its window to
#   demo-screen.png in the caller's directory, closes it again and says so.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh" default
demo=$root/build/demo/Project1
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$demo" "$@"
fi
echo "No display: running the demo on a virtual screen (Xvfb) for a picture of its window."
xvfb-run -a -s "-screen 0 1280x1024x24" "$root/tools/demo-screen.sh" "$demo" "$PWD/demo-screen.png" "$@"
echo "Wrote $PWD/demo-screen.png (the demo's window); run tools/demo.sh on a desktop to use it."
