#!/usr/bin/env bash
# Runs the GNU parallel example of the guide's page on rendering at scale, as a reader would
# paste it, and checks what it made:
#   check_scale_guide.sh PLUMECHART PAGE WORK_DIR
set -euo pipefail
program=$(realpath "$1")
page=$(realpath "$2")
work=$3
rm -rf "$work"
mkdir -p "$work"
# The page's first ```sh block.
awk '/^```sh$/ { inside = 1; next } inside && /^```$/ { exit } inside { print }' "$page" \
  >"$work/example.sh"
[ -s "$work/example.sh" ] || { echo "no sh block in $page"; exit 1; }
cd "$work"
PATH="$(dirname "$program"):$PATH" bash -euo pipefail example.sh >shown.txt 2>err.txt || {
  echo "the example failed:"; cat err.txt; exit 1
}
fail=0
check() {  # check WHAT EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then echo "$1: expected $2, found $3"; fail=1; fi
}
check "what the example prints" "3000 3" "$(tr '\n' ' ' <shown.txt | sed 's/ $//')"
check "pictures" 3000 "$(find charts -name '*.png' -size +100c | wc -l)"
check "records of jobs" 3000 "$(grep -c '"line":' report.jsonl)"
check "lines in the summaries" 3000 \
  "$(grep -o '"summary":{"lines":[0-9]*' report.jsonl | awk -F: '{ n += $3 } END { print n }')"
check "distinct outputs" 3000 "$(grep -o '"output":"[^"]*"' report.jsonl | sort -u | wc -l)"
[ "$fail" -eq 0 ] && echo "the example of $(basename "$page") works"
exit "$fail"
