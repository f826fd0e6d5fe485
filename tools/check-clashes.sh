#!/usr/bin/env bash
# Checks that an installed PlumeChart clashes with nothing: a program that includes
# <X11/Xlib.h> and <gtk/gtk.h> first (with their macros None, Bool, Status, True, False,
# Success) and then every installed header compiles, links and runs, and the shared libraries
# define no Windows-style function (LineTo, DrawText, SelectObject, ...) outside a namespace.
#   tools/check-clashes.sh PREFIX PKG_CONFIG_DIR WORK_DIR
set -euo pipefail
prefix=$1
pcdir=$2
work=$3

source="$work/clashes.cpp"
{
  echo '#include <X11/Xlib.h>'
  echo '#include <gtk/gtk.h>'
  (cd "$prefix/include/plumechart" && find . -name '*.h' | sort | sed 's|^\./\(.*\)|#include "\1"|')
  cat <<'PROGRAM'

// The X11 macros still mean what X11 says, and the library's calls are reached by their
// namespace.
static_assert(None == 0L && True == 1 && False == 0 && Success == 0);

int main() {
  Bool ok = True;
  Status status = Success;
  auto chart = TPlumeChart::CreateOffscreen(64, 48);
  chart->AddSeries(skLine)->AddXY(1, 2);
  plume::gdi::HPEN pen = plume::gdi::CreatePen(psSolid, 1, clRed);
  ok = ok && plume::gdi::DeleteObject(pen);
  ok = ok && !chart->SaveToBytes(cfPng).empty();
  return ok && status == Success ? 0 : 1;
}
PROGRAM
} >"$source"
# shellcheck disable=SC2046 # pkg-config prints several words
g++ -std=c++20 -Wall -Wextra -Werror -o "$work/clashes" "$source" \
  $(PKG_CONFIG_PATH=$pcdir pkg-config --cflags --libs plumechart-gtk x11) \
  -Wl,-rpath,"$(PKG_CONFIG_PATH=$pcdir pkg-config --variable=libdir plumechart)"
"$work/clashes"
echo "a program with X11 and GTK included first compiles, links and runs"

names='LineTo|MoveTo|DrawText|TextOut|SelectObject|DeleteObject|CreatePen|CreateFont|CreateFontIndirect|CreateBrushIndirect|SetBkMode|SetTextColor|GetStockObject|PtInRect|InflateRect|IntersectRect|SetRectEmpty'
found=0
libraries=$(find "$prefix" -name 'libplume*.so*' -type f)
[ -n "$libraries" ] || { echo "no shared PlumeChart library under $prefix" >&2; exit 1; }
for library in $libraries; do
  # Demangled, a function outside any namespace or class reads "T Name(...)".
  if nm -D --defined-only -C "$library" | grep -E " [A-Za-z] ($names)\(" >&2; then
    echo "$(basename "$library") defines the names above outside a namespace" >&2
    found=1
  fi
done
[ "$found" = 0 ] || exit 1
echo "no Windows-style function is defined outside a namespace"
