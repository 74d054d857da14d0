#!/usr/bin/env bash
# Runs each fuzz target (or the ones named) for SECONDS (default 60) with clang's libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, built into build-fuzz/.
#   scripts/fuzz.sh [SECONDS] [TARGET...]      targets: see FUZZ_TARGETS in fuzz/CMakeLists.txt
# New corpus entries go to build-fuzz/corpus/<target>/ (the seeds in fuzz/corpus/ stay as they
# are); a crash leaves its input in build-fuzz/artifacts/<target>/: copy it to
# fuzz/reproducers/<target>/ once fixed, so that every test run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is needed (Debian packages clang and libclang-rt-14-dev)" >&2
  exit 2
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCHECKPOINT_FUZZ=ON -DCHECKPOINT_SANITIZE=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz --parallel "$(nproc)"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(cd build-fuzz/fuzz && ls fuzz_* | sed 's/^fuzz_//')
fi
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
for target in "${targets[@]}"; do
  corpus="build-fuzz/corpus/$target"
  artifacts="build-fuzz/artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  log="build-fuzz/$target.log"
  echo "fuzz: $target for ${seconds}s (log: $log)"
  build-fuzz/fuzz/"fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -dict="fuzz/$target.dict" -artifact_prefix="$artifacts/" -print_final_stats=1 \
    "$corpus" "fuzz/corpus/$target" >"$log" 2>&1 || { status=1; echo "fuzz: $target FAILED"; }
  # The last progress line (executions, coverage, features) and the final statistics.
  grep -E '^#[0-9]+' "$log" | tail -n 1
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log"
done
exit $status
