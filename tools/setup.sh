#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need:
#   tools/setup.sh [MODE]   MODE is a tools/test.sh mode; some modes need packages of their own.
# Asks dpkg first and installs only what is missing; safe to run again.
set -euo pipefail
mode=${1:-default}

packages=(
  g++ cmake ninja-build pkg-config clang-format
  libcairo2-dev libpango1.0-dev libgtk-3-dev zlib1g-dev libdeflate-dev
  # Charts ask for Arial-metric fonts (Liberation); DejaVu has the glyphs Liberation lacks
  # (U+FFFD for text that cannot be shown, among others) and makes "Sans" a sans-serif font.
  fonts-liberation2 fonts-dejavu-core
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool xclip x11-utils x11-apps imagemagick emf2svg locales tzdata
  libcli11-dev nlohmann-json3-dev python3-jsonschema librsvg2-bin poppler-utils chromium
  # GNU parallel drives the batch tests and the guide's example of rendering at scale.
  parallel
)
# Packages of single modes (one line each: "mode: packages").
mode_packages=(
  "thread: clang libclang-rt-14-dev"
  "fuzz: clang libclang-rt-14-dev"
  "package: dpkg-dev debhelper file lintian man-db"
  "fresh: debootstrap"
  "readers: libreoffice-draw libreoffice-core inkscape"
  "docs: doxygen"
  # Not a test mode: the programs bench/peer_timing.py compares with.
  "bench: python3-matplotlib gnuplot-nox"
)
for line in "${mode_packages[@]}"; do
  if [ "${line%%:*}" = "$mode" ]; then
    read -r -a extra <<<"${line#*:}"
    packages+=("${extra[@]}")
  fi
done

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
  install="apt-get install -y --no-install-recommends ${missing[*]}"
  echo "PlumeChart needs these Debian packages, which are not installed:" >&2
  if command -v sudo >/dev/null; then
    echo "  sudo $install" >&2
  else
    echo "  su -c '$install'" >&2
  fi
  echo "Run that line (or run this script as root), then try again." >&2
  exit 1
fi

# On a freshly booted machine another package manager often holds the dpkg lock for a while:
# wait for it instead of failing.
lock_wait=(-o DPkg::Lock::Timeout=600)
if command -v fuser >/dev/null &&
  fuser /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock >/dev/null 2>&1; then
  echo "Another package manager holds the dpkg lock; waiting for it (at most 10 minutes)..."
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get "${lock_wait[@]}" update -qq
apt-get "${lock_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
