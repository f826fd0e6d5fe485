# The frame of the end-to-end scripts that drive a program on an X display (sourced):
#   check LABEL COMMAND...   runs COMMAND and prints "ok - LABEL" or "not ok - LABEL"
#   finish                   prints the totals and exits 0 when every check passed
#   enter_workdir DIR        starts in DIR, emptied, without an accessibility bus
passed=0
failed=0
check() {
  local label=$1
  shift
  if "$@"; then
    echo "ok - $label"
    passed=$((passed + 1))
  else
    echo "not ok - $label"
    failed=$((failed + 1))
  fi
}
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit $?
}
enter_workdir() {
  rm -rf "$1"
  mkdir -p "$1"
  cd "$1" || exit 1
  export NO_AT_BRIDGE=1 # no accessibility bus under Xvfb
}
