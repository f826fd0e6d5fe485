#!/usr/bin/env bash
# The manual page names every option and subcommand the program's help lists:
#   check_manpage.sh PLUMECHART PAGE
set -u
program=$1
page=$2
missing=0
# Help lines of options and subcommands: "  -o,--output TEXT ...", "  --title TEXT", "  render ...".
help=$("$program" --help && "$program" render --help && "$program" view --help) || {
  echo "the program's help failed"
  exit 1
}
names=$(printf '%s\n' "$help" | sed -n -e 's/^  \(-[A-Za-z],\)\{0,1\}\(--[a-z][a-z-]*\).*/\2/p')
names+=$'\n'$(printf '%s\n' "$help" | sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p')
[ -n "$names" ] || {
  echo "no options found in the help"
  exit 1
}
count=0
for name in $names; do
  count=$((count + 1))
  roff=${name//-/\\-}  # a hyphen is \- in roff
  if ! grep -qF -- "$roff" "$page"; then
    echo "not in $page: $name"
    missing=$((missing + 1))
  fi
done
echo "$((count - missing)) passed, $missing failed"
[ "$missing" -eq 0 ]
