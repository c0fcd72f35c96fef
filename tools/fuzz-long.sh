#!/bin/sh
# Runs the seeded bad-input tests (tests/fuzz) for longer, under the address
# and undefined-behaviour sanitizers, in a build folder of their own.
#   tools/fuzz-long.sh [ITERATIONS] [SEED]
# ITERATIONS per reader (default 20000); SEED picks another set of inputs
# (default: the one CI uses). A failure names the input and the seed.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-fuzz"
iterations=${1:-20000}
seed=${2:-20310303}

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
nice cmake --build "$build" --target test_fuzz

# Qt keeps some memory for the whole run on purpose: leaks are not what is looked for here.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1 \
QT_QPA_PLATFORM=offscreen \
VARNOK_FUZZ_ITERATIONS="$iterations" VARNOK_FUZZ_SEED="$seed" \
  "$build/tests/bin/test_fuzz"
