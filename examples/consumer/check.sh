#!/usr/bin/env bash
# Runs a build of sales.cpp in an empty directory and checks what it wrote: sales.png is the
# 800 x 600 chart (white page, red bars of the first series, black axes and text, grey grid),
# sales.emf an enhanced metafile that an independent reader converts.
#   examples/consumer/check.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
"$program"

fail() {
  echo "check.sh: $program: $*" >&2
  exit 1
}
[ -s sales.png ] || fail "sales.png was not written"
[ -s sales.emf ] || fail "sales.emf was not written"

read -r width height <<<"$(identify -format '%w %h' sales.png)"
[ "$width" -eq 800 ] && [ "$height" -eq 600 ] ||
  fail "sales.png is ${width}x$height, not the 800 x 600 the chart was made with"
# Pixels per exact colour.
histogram=$(convert sales.png -format %c histogram:info:-)
count() { awk -v c="$1" '$0 ~ c { gsub(":", "", $1); n += $1 } END { print n + 0 }' <<<"$histogram"; }
white=$(count '#FFFFFF')
red=$(count '#FF0000')
black=$(count '#000000')
grey=$(count '#808080')
echo "sales.png: $white white, $red red, $black black, $grey grey pixels"
[ "$white" -gt 240000 ] || fail "too little white page ($white pixels)"
[ "$red" -gt 40000 ] || fail "the red bars are missing ($red pixels)"
[ "$black" -gt 1000 ] || fail "the black axes and text are missing ($black pixels)"
[ "$grey" -gt 1000 ] || fail "the grey grid is missing ($grey pixels)"

# EMR_HEADER first, " EMF" signature at byte 40.
[ "$(od -An -tx1 -j0 -N4 sales.emf | tr -d ' ')" = 01000000 ] || fail "sales.emf has no EMF header"
[ "$(dd if=sales.emf bs=1 skip=40 count=4 status=none)" = " EMF" ] || fail "sales.emf has no EMF signature"
if command -v emf2svg-conv >/dev/null; then
  emf2svg-conv -i sales.emf -o sales.svg || fail "emf2svg cannot read sales.emf"
  grep -q '<svg' sales.svg || fail "emf2svg made no SVG of sales.emf"
fi
echo "sales.emf: $(stat -c %s sales.emf) bytes, readable"
