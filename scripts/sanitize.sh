#!/usr/bin/env bash
# Runs every test (unit tests, scenario scripts and fuzz replays) in two sanitizer builds:
#   build-asan/         gcc with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer,
#                       float-to-integer conversions out of range included (gcc's "undefined"
#                       leaves them out);
#   build-ubsan-clang/  clang's UndefinedBehaviorSanitizer with the checks gcc has not: every
#                       implicit integer conversion that changes a value (truncation, sign).
#                       Without AddressSanitizer, whose leak checker this clang cannot run
#                       reliably beside the GL driver's threads.
# Reports in third-party code are suppressed by tools/sanitizers/*.supp, each explained.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
supp="$PWD/tools/sanitizers"
jobs="$(nproc)"

# The extra checks give gcc's optimiser code in which it thinks the standard library's
# std::function may be read uninitialised: a false alarm of that warning, off for this build.
gcc_checks="-fsanitize=float-cast-overflow -fno-sanitize-recover=float-cast-overflow"
gcc_checks+=" -Wno-maybe-uninitialized"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCHECKPOINT_SANITIZE=ON \
  -DCHECKPOINT_BENCHMARKS=OFF -DCHECKPOINT_WERROR="${CHECKPOINT_WERROR:-OFF}" \
  "-DCMAKE_C_FLAGS=$gcc_checks" "-DCMAKE_CXX_FLAGS=$gcc_checks" >/dev/null
cmake --build build-asan --parallel "$jobs"
# See KeepLibrariesLoaded.c: the GL driver's memory must stay visible to LeakSanitizer.
cc -shared -fPIC -O2 -o build-asan/keep-libraries-loaded.so "$supp/KeepLibrariesLoaded.c"
(
  export LD_PRELOAD="$(cc -print-file-name=libasan.so) $PWD/build-asan/keep-libraries-loaded.so"
  # intercept_tls_get_addr=0: the sanitizer's record of the thread-local blocks of libraries
  # loaded at run time (the GL driver) can go stale, and its leak checker then dies reading one
  # ("Tracer caught signal 11"), depending on nothing but where things land in memory.
  export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1"
  ASAN_OPTIONS+=":intercept_tls_get_addr=0"
  export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
  ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --timeout 600
)

# Only a check that may recover can be suppressed: the implicit conversions recover, and
# halt_on_error stops the program at the first one that is not suppressed.
clang_checks="-fsanitize=undefined,float-cast-overflow,implicit-conversion"
clang_checks+=" -fno-sanitize-recover=undefined -fsanitize-recover=implicit-conversion"
clang_checks+=" -fno-omit-frame-pointer"
# The warning gate is the gcc build's: clang warns of other things, and this run is for what the
# program does, not for what a compiler thinks of its text.
CC=clang CXX=clang++ cmake -S . -B build-ubsan-clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCHECKPOINT_BENCHMARKS=OFF -DCHECKPOINT_WERROR=OFF \
  "-DCMAKE_C_FLAGS=$clang_checks" "-DCMAKE_CXX_FLAGS=$clang_checks" >/dev/null
cmake --build build-ubsan-clang --parallel "$jobs"
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp" \
  ctest --test-dir build-ubsan-clang --output-on-failure --parallel "$jobs" --timeout 600
