#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest:
#   tools/test.sh            the default configuration
#   tools/test.sh sanitize   AddressSanitizer + UndefinedBehaviorSanitizer
#   tools/test.sh thread     ThreadSanitizer (Clang): the tests labelled "threads"
#   tools/test.sh fuzz       every libFuzzer program for 60 s (PLUME_FUZZ_SECONDS), see tools/fuzz.sh
#   tools/test.sh package    the shared Release build, installed and used as a program would,
#                            and as Debian packages checked by lintian (installed and purged
#                            again: needs root)
#   tools/test.sh readers    the demo chart's metafile in LibreOffice, Inkscape and emf2svg,
#                            compared with the screen (installs the readers)
#   tools/test.sh docs       the gallery pictures, the guide's snippets and the API reference
#   tools/test.sh fresh      the README's set-up (tools/demo.sh, tools/test.sh) on a minimal
#                            Debian 12 made with debootstrap (needs root), see tools/test-fresh.sh;
#                            `tools/test.sh fresh MODE...` then runs those modes there as well
# PLUME_JOBS limits the parallel build and test jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
config=${1:-default}
jobs=${PLUME_JOBS:-$(nproc)}
tools/setup.sh "$config"
case "$config" in
  default | sanitize)
    tools/build.sh "$config"
    dir=build
    [ "$config" = sanitize ] && dir=build-sanitize
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tools/lsan.supp:print_suppressions=0}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" --timeout 300
    ;;
  thread)
    tools/build.sh thread
    export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tools/tsan.supp}
    ctest --test-dir build-thread -L threads --output-on-failure --parallel "$jobs" --timeout 600
    ;;
  fuzz)
    tools/build.sh fuzz
    PLUME_JOBS=$jobs tools/fuzz.sh "${PLUME_FUZZ_SECONDS:-60}"
    ;;
  package)
    tools/build.sh package
    tools/test-package.sh
    ;;
  readers)
    tools/build.sh default
    ctest --test-dir build --output-on-failure --label-regex '^readers$' --timeout 600
    ;;
  docs)
    # The examples and the snippets are part of the normal build; their checks carry the
    # labels gallery and docs. The reference fails on any Doxygen warning.
    tools/build.sh default
    ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 300 -L 'gallery|docs'
    cmake --build build --target docs
    ;;
  fresh)
    PLUME_JOBS=$jobs tools/test-fresh.sh "${@:2}"
    ;;
  *)
    echo "usage: tools/test.sh [default|sanitize|thread|fuzz|package|readers|docs|fresh [MODE...]]" >&2
    exit 2
    ;;
esac
