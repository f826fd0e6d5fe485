#!/usr/bin/env bash
# Configures and builds one configuration: tools/build.sh [MODE], MODE as in tools/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
config=${1:-default}
targets=()
case "$config" in
  default) dir=build; extra=(-DPLUME_WERROR=ON) ;;
  # The tests and every program they run; the docs' fragments are compiled (and never run) by
  # the default build already.
  sanitize) dir=build-sanitize; extra=(-DPLUME_WERROR=ON -DPLUME_SANITIZE=ON -DPLUME_BUILD_BENCH=OFF -DPLUME_BUILD_DOC_FRAGMENTS=OFF -DCMAKE_BUILD_TYPE=Debug) ;;
  # ThreadSanitizer with Clang; only the tests labelled "threads" are built.
  thread) dir=build-thread; targets=(--target plume_thread_tests)
    export CC=clang CXX=clang++
    extra=(-DPLUME_WERROR=ON -DPLUME_TSAN=ON -DPLUME_BUILD_BENCH=OFF -DPLUME_BUILD_DEMO=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  # libFuzzer programs (Clang) with AddressSanitizer and UndefinedBehaviorSanitizer.
  fuzz) dir=build-fuzz; targets=(--target plume_fuzzers)
    export CC=clang CXX=clang++
    extra=(-DPLUME_WERROR=ON -DPLUME_FUZZ=ON -DPLUME_BUILD_TESTS=OFF -DPLUME_BUILD_BENCH=OFF -DPLUME_BUILD_DEMO=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  # As the Debian packages are built (GCC, Release, shared libraries under /usr), for
  # tools/test-package.sh: what is installed, without the tests, benchmarks and examples.
  package) dir=build-package; extra=(-DCMAKE_CXX_COMPILER=g++ -DPLUME_WERROR=ON -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DCMAKE_INSTALL_PREFIX=/usr -DPLUME_BUILD_TESTS=OFF -DPLUME_BUILD_BENCH=OFF -DPLUME_BUILD_EXAMPLES=OFF) ;;
  *) echo "usage: tools/build.sh [default|sanitize|thread|fuzz|package]" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -G Ninja "${extra[@]}" >/dev/null
cmake --build "$dir" --parallel "${PLUME_JOBS:-$(nproc)}" "${targets[@]}"
