#!/usr/bin/env bash
# The library as a user gets it, after `tools/build.sh package` (Release, shared libraries,
# prefix /usr) in build-package/:
#   1. the tests against the shared libraries;
#   2. `cmake --install` into a temporary prefix: every public header compiles from there, and
#      examples/consumer builds and draws through find_package, through pkg-config on a plain
#      compiler line, and with add_subdirectory of this tree;
#   3. `cpack -G DEB`, `apt-get install` of the package (its programs find their libraries),
#      the consumer built against /usr with pkg-config and find_package; the package is purged
#      again at the end.
# Called by tools/test.sh package (as root, for apt-get). PLUME_JOBS limits the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-package
jobs=${PLUME_JOBS:-$(nproc)}
consumer=$root/examples/consumer
work=$(mktemp -d)
installed_package=false
cleanup() {
  if $installed_package; then
    echo "== removing the package"
    apt-get -o DPkg::Lock::Timeout=600 purge -y -qq plumechart >/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
step() { echo "== $*"; }

step "tests against the shared libraries"
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 300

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

step "Debian package"
(cd "$build" && rm -f plumechart_*.deb && cpack -G DEB >/dev/null)
deb=$(ls "$build"/plumechart_*.deb)
dpkg-deb --field "$deb" Package Version Architecture Depends Installed-Size
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"

step "apt-get install $(basename "$deb")"
if dpkg-query -W -f='${Status}' plumechart 2>/dev/null | grep -q "install ok installed"; then
  echo "plumechart is installed already: remove it first (apt-get remove plumechart)" >&2
  exit 1
fi
installed_package=true
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
  --no-install-recommends "$deb" >/dev/null
for program in $(dpkg -L plumechart | grep '^/usr/bin/.'); do
  if ldd "$program" | grep 'not found'; then
    echo "the installed $program misses libraries" >&2
    exit 1
  fi
done

step "consumer: pkg-config from /usr"
# shellcheck disable=SC2046
env -u PKG_CONFIG_PATH g++ -std=c++20 -o "$work/sales-usr-pc" "$consumer/sales.cpp" \
  $(env -u PKG_CONFIG_PATH pkg-config --cflags --libs plumechart)
"$consumer/check.sh" "$work/sales-usr-pc"

step "consumer: find_package from /usr"
env -u CMAKE_PREFIX_PATH cmake -S "$consumer" -B "$work/usr-find" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/usr-find" --parallel "$jobs" >/dev/null
"$consumer/check.sh" "$work/usr-find/sales"

step "package test passed"
