#!/usr/bin/env bash
# Fails when the include graph of the tree breaks the layering
#   base -> graphics -> ui -> chart (ui/gtk on ui, spline on graphics, chart on spline and ui)
# that is, when a file includes a header of a layer it may not use, or when files of the
# libraries include each other in a circle (A.h or A.cpp includes B.h, and B's files reach A.h
# again). Programs, tests and examples sit on top and are free in their own folders.
set -euo pipefail
cd "$(dirname "$0")/.."

# Folder: the folders whose headers its files may include (besides its own).
allowed() {
  case "$1" in
    platform/base) echo "" ;;
    platform/graphics) echo "platform/base" ;;
    platform/ui) echo "platform/base platform/graphics" ;;
    platform/ui/gtk) echo "platform/base platform/graphics platform/ui" ;;
    spline) echo "platform/base platform/graphics" ;;
    chart) echo "platform/base platform/graphics platform/ui spline" ;;
    *) echo "any" ;; # programs, tests, benchmarks, examples: on top of everything
  esac
}

# Circles known today and being taken apart; nothing may join them.
known_circles=()

status=0
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
while IFS= read -r file; do
  folder=$(dirname "$file")
  module=${file%.*}
  may=$(allowed "$folder")
  while IFS= read -r header; do
    [ -n "$header" ] || continue
    target=${header%.*}
    [ "$target" = "$module" ] || [ "$may" = any ] || echo "$module $target" >>"$edges"
    hfolder=$(dirname "$header")
    [ "$hfolder" = "$folder" ] || [ "$may" = any ] && continue
    case " $may " in
      *" $hfolder "*) ;;
      *)
        echo "$file includes $header: $folder may not use $hfolder" >&2
        status=1
        ;;
    esac
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files '*.h' '*.cpp')

# Strongly connected parts of the module graph with more than one module (Tarjan).
circles=$(sort -u "$edges" | awk '
  { n = ++deg[$1]; out[$1, n] = $2; node[$1]; node[$2] }
  function visit(v,   i, w, comp) {
    index_[v] = low[v] = ++counter; stack[++top] = v; onstack[v] = 1
    for (i = 1; i <= deg[v]; i++) {
      w = out[v, i]
      if (!(w in index_)) { visit(w); if (low[w] < low[v]) low[v] = low[w] }
      else if (onstack[w] && index_[w] < low[v]) low[v] = index_[w]
    }
    if (low[v] == index_[v]) {
      comp = ""
      do { w = stack[top--]; onstack[w] = 0; comp = comp " " w } while (w != v)
      if (split(comp, parts, " ") > 1) print comp
    }
  }
  END { for (v in node) if (!(v in index_)) visit(v) }' |
  while read -r -a parts; do
    printf '%s\n' "${parts[@]}" | sort | paste -sd' '
  done)
while IFS= read -r circle; do
  [ -n "$circle" ] || continue
  known=false
  for k in "${known_circles[@]}"; do [ "$circle" = "$k" ] && known=true; done
  if ! $known; then
    echo "include circle: $circle" >&2
    status=1
  fi
done <<<"$circles"
exit $status
