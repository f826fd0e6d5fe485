#!/usr/bin/env bash
# Installs what is missing, builds, and starts the demo program on the desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
tools/build.sh default
exec build/demo/Project1 "$@"
