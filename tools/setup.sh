#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need. Asks dpkg first and
# installs only what is missing; safe to run again.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config clang-format
  libcairo2-dev libpango1.0-dev libgtk-3-dev fonts-liberation2
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils x11-apps imagemagick emf2svg locales
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "PlumeChart needs these Debian packages, which are not installed:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  echo "Run that line (or run this script as root), then try again." >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
