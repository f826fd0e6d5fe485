#!/usr/bin/env bash
# Installs what is missing, builds, and starts the demo program on the desktop. The demo runs
# in the caller's directory, so the files it saves land where the user started it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh" default
exec "$root/build/demo/Project1" "$@"
