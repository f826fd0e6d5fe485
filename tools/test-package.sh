#!/usr/bin/env bash
# The library as a user gets it, after `tools/build.sh package` (Release, shared libraries,
# prefix /usr, without the tests: `tools/test.sh` runs them on the same optimised code) in
# build-package/:
#   1. `cmake --install` into a temporary prefix: every public header compiles from there, and
#      examples/consumer builds and draws through find_package, through pkg-config on a plain
#      compiler line, and with add_subdirectory of this tree;
#   2. the Debian packages (libplumechart0, libplumechart-dev, plumechart, plumechart-demo)
#      built by dpkg-buildpackage from the tracked files, checked by `lintian --pedantic` (an
#      error or a warning fails), installed with apt-get: the programs and their manual pages
#      run, and the consumers (the chart through CMake and pkg-config, a GTK program that calls
#      GLib itself) build against /usr. The packages are purged again however the run ends.
# Called by tools/test.sh package (as root, for apt-get). PLUME_JOBS limits the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-package
jobs=${PLUME_JOBS:-$(nproc)}
consumer=$root/examples/consumer
work=$(mktemp -d)
packages=(libplumechart0 libplumechart-dev plumechart plumechart-demo)
installed_packages=false
cleanup() {
  if $installed_packages; then
    echo "== removing the packages"
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 purge -y -qq \
      "${packages[@]}" >/dev/null || echo "could not purge ${packages[*]}" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT
step() { echo "== $*"; }

step "the README's example is examples/consumer/sales.cpp"
diff <(awk '/^```cpp$/ { inside = 1; next } inside && /^```$/ { exit } inside' README.md) \
  "$consumer/sales.cpp"

prefix=$work/prefix
step "install into $prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
pcdir=$(dirname "$(find "$prefix" -name plumechart.pc)")

step "every installed header compiles on its own includes"
(cd "$prefix/include/plumechart" && find . -name '*.h' | sort | sed 's|^\./\(.*\)|#include "\1"|') \
  >"$work/all_headers.cpp"
# shellcheck disable=SC2046 # pkg-config prints several words
g++ -std=c++20 -fsyntax-only -Wall -Wextra -Werror "$work/all_headers.cpp" \
  $(PKG_CONFIG_PATH=$pcdir pkg-config --cflags plumechart)

step "installed headers beside X11 and GTK; no Windows-style names exported"
"$root/tools/check-clashes.sh" "$prefix" "$pcdir" "$work"

configure_consumer() {  # <build dir> <cmake arguments...>
  local dir=$1
  shift
  cmake -S "$consumer" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$dir" --parallel "$jobs" >/dev/null
}

step "consumer: find_package from the prefix"
configure_consumer "$work/find" -DCMAKE_PREFIX_PATH="$prefix"
"$consumer/check.sh" "$work/find/sales"

step "consumer: pkg-config from the prefix"
libdir=$(PKG_CONFIG_PATH=$pcdir pkg-config --variable=libdir plumechart)
# shellcheck disable=SC2046
g++ -std=c++20 -o "$work/sales-pc" "$consumer/sales.cpp" \
  $(PKG_CONFIG_PATH=$pcdir pkg-config --cflags --libs plumechart) -Wl,-rpath,"$libdir"
"$consumer/check.sh" "$work/sales-pc"

step "consumer: add_subdirectory of the source tree"
configure_consumer "$work/subdir" -DPLUMECHART_SOURCE_DIR="$root"
"$consumer/check.sh" "$work/subdir/sales"

step "consumer: a GTK program with GLib calls of its own, pkg-config from the prefix"
# shellcheck disable=SC2046
g++ -std=c++20 -o "$work/gtk-pc" "$consumer/gtk_glib.cpp" \
  $(PKG_CONFIG_PATH=$pcdir pkg-config --cflags --libs plumechart-gtk) -Wl,-rpath,"$libdir"
env -u DISPLAY -u WAYLAND_DISPLAY "$work/gtk-pc"
env -u DISPLAY -u WAYLAND_DISPLAY "$work/find/gtk_glib"

step "Debian packages"
version=$(sed -n 's/^project(PlumeChart VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
changelog_version=$(dpkg-parsechangelog -S Version)
if [ "$changelog_version" != "$version" ]; then
  echo "debian/changelog is at $changelog_version, the project at $version: add an entry" >&2
  exit 1
fi
mkdir "$work/deb" "$work/deb/src"
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$work/deb/src"
if ! (cd "$work/deb/src" && dpkg-buildpackage -b -us -uc -j"$jobs" >"$work/deb/build.log" 2>&1); then
  tail -n 40 "$work/deb/build.log" >&2
  exit 1
fi
debs=()
for p in "${packages[@]}"; do
  debs+=("$work/deb/${p}_${version}_$(dpkg --print-architecture).deb")
done
for deb in "${debs[@]}"; do
  echo "$(basename "$deb"): $(stat -c %s "$deb") bytes; $(dpkg-deb --field "$deb" Depends)"
done

step "lintian --pedantic"
# Notes (I:, P:) are shown; an error or a warning fails.
status=0
lintian --pedantic --info --fail-on error,warning "${debs[@]}" >"$work/lintian.txt" 2>&1 || status=$?
grep -v '^running with root privileges' "$work/lintian.txt" || true
if [ "$status" -ne 0 ]; then
  echo "lintian found errors or warnings (above), or could not run" >&2
  exit 1
fi
echo "lintian: no error, no warning"

step "apt-get install the packages"
for p in "${packages[@]}"; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    echo "$p is installed already: remove it first (apt-get purge $p)" >&2
    exit 1
  fi
done
installed_packages=true
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
  --no-install-recommends "${debs[@]}" >/dev/null
for program in $(dpkg -L "${packages[@]}" | grep '^/usr/bin/.'); do
  if ldd "$program" | grep 'not found'; then
    echo "the installed $program misses libraries" >&2
    exit 1
  fi
done

step "the installed programs and their manual pages"
(
  cd "$work"
  env -u LD_LIBRARY_PATH /usr/bin/plumechart --version
  /usr/bin/plumechart render "$root/docs/cli/sales.csv" --title Installed -o installed.svg
  /usr/bin/plumechart render "$root/docs/cli/sales.csv" -o installed.png
  [ "$(identify -format '%w %h' installed.png)" = "800 600" ]
  grep -q '<svg' installed.svg
)
# `view` loads its window code from the installed module: without a display it gets as far
# as opening one.
view_output=$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/plumechart view \
  "$root/docs/cli/sales.csv" 2>&1 </dev/null) || true
case "$view_output" in
  "plumechart: cannot open a display"*) ;;
  *)
    echo "plumechart view without a display: $view_output" >&2
    exit 1
    ;;
esac
demo_output=$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/plumechart-demo 2>&1 </dev/null) || true
case "$demo_output" in
  "plumechart-demo: cannot open a display"*) ;;
  *)
    echo "plumechart-demo without a display: $demo_output" >&2
    exit 1
    ;;
esac
for page in plumechart plumechart-demo; do
  MANPAGER=cat MANWIDTH=80 man "$page" >"$work/$page.txt"
  grep -q "^NAME" "$work/$page.txt"
done
grep -q -- "--batch" "$work/plumechart.txt"

step "consumer: pkg-config from /usr"
# shellcheck disable=SC2046
env -u PKG_CONFIG_PATH g++ -std=c++20 -o "$work/sales-usr-pc" "$consumer/sales.cpp" \
  $(env -u PKG_CONFIG_PATH pkg-config --cflags --libs plumechart)
"$consumer/check.sh" "$work/sales-usr-pc"
# shellcheck disable=SC2046
env -u PKG_CONFIG_PATH g++ -std=c++20 -o "$work/gtk-usr-pc" "$consumer/gtk_glib.cpp" \
  $(env -u PKG_CONFIG_PATH pkg-config --cflags --libs plumechart-gtk)
env -u DISPLAY -u WAYLAND_DISPLAY "$work/gtk-usr-pc"

step "consumer: find_package from /usr"
env -u CMAKE_PREFIX_PATH cmake -S "$consumer" -B "$work/usr-find" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/usr-find" --parallel "$jobs" >/dev/null
"$consumer/check.sh" "$work/usr-find/sales"
env -u DISPLAY -u WAYLAND_DISPLAY "$work/usr-find/gtk_glib"

step "package test passed"
