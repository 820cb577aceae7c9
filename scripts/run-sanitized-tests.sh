#!/usr/bin/env bash
# Builds Lumbrel once more with AddressSanitizer and UndefinedBehaviorSanitizer
# (into build-asan/) and runs the unit, engine and corpus tests on it, so that
# a use after free, a leak or undefined behaviour in Lumbrel's own code fails.
# libVLC and the other libraries are not instrumented; the leaks that are
# theirs are named in tests/sanitizer/lsan.supp. Run after scripts/setup.sh --tests.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$here/build-asan"
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$here" -B "$build" -G Ninja -DBUILD_TESTING=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
cmake --build "$build"
# Leaks are looked for in the window and the tests (the helper turns that off
# for itself: see src/app/engine_main.cpp), so detect_leaks is not set here.
# verify_asan_link_order=0: the scratched-disc tests preload a small library
# of their own into the helper, ahead of the sanitizer's runtime.
export ASAN_OPTIONS=halt_on_error=1:verify_asan_link_order=0
export LSAN_OPTIONS="suppressions=$here/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
ctest --output-on-failure -E '^(include_direction|engine\.)'
# The engine tests play in the helper only: nothing of libVLC is in the test
# program, and it is checked for leaks like the rest.
ctest --output-on-failure -R '^engine\.'
