#!/usr/bin/env bash
# Builds the game and its tests with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs every test there: unit tests, scenario scripts and fuzz replays.
# Reports in third-party libraries are suppressed by tools/sanitizers/*.supp, each explained.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCHECKPOINT_SANITIZE=ON \
  -DCHECKPOINT_BENCHMARKS=OFF -DCHECKPOINT_WERROR="${CHECKPOINT_WERROR:-OFF}" >/dev/null
cmake --build build-asan --parallel "$(nproc)"
supp="$PWD/tools/sanitizers"
# See KeepLibrariesLoaded.c: the GL driver's memory must stay visible to LeakSanitizer.
cc -shared -fPIC -O2 -o build-asan/keep-libraries-loaded.so "$supp/KeepLibrariesLoaded.c"
export LD_PRELOAD="$(cc -print-file-name=libasan.so) $PWD/build-asan/keep-libraries-loaded.so"
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)" --timeout 600
