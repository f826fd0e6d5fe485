#!/usr/bin/env bash
# Builds the examples and replaces the committed gallery pictures (docs/gallery/*.png and the
# README's docs/demo-chart.png) by what they draw now. Run it when a change of the drawing is
# intended, look at the pictures, and commit them with the change.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
tools/build.sh default
PLUME_REFRESH_GALLERY=1 ctest --test-dir build -L gallery --output-on-failure \
  --parallel "${PLUME_JOBS:-$(nproc)}"
git status --short docs/
