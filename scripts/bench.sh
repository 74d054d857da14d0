#!/usr/bin/env bash
# Runs the benchmarks and prints one table (markdown): each benchmark's time a frame or a call,
# and the counters it reports (allocations, fps, draw calls, ...). BENCH_FILTER narrows the run
# (a Google Benchmark regular expression); the raw results stay in build/bench.json.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/bench/benchmarks ] || ./scripts/build.sh
build/bench/benchmarks --benchmark_filter="${BENCH_FILTER:-.}" \
  --benchmark_out=build/bench.json --benchmark_out_format=json >/dev/null 2>build/bench.log
python3 - build/bench.json <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
skip = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads",
        "iterations", "real_time", "cpu_time", "time_unit", "family_index",
        "per_family_instance_index", "aggregate_name", "aggregate_unit", "label",
        "error_occurred", "error_message"}
def fmt(value):
    if isinstance(value, float):
        return f"{value:.3g}" if abs(value) < 1000 else f"{value:.0f}"
    return str(value)
print("| benchmark | real time | CPU time | counters |")
print("|---|---:|---:|---|")
for b in data["benchmarks"]:
    if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
        continue
    if b.get("error_occurred"):
        print(f"| {b['name']} | skipped | | {b.get('error_message', '')} |")
        continue
    unit = b.get("time_unit", "ns")
    counters = ", ".join(f"{k} {fmt(v)}" for k, v in b.items() if k not in skip)
    print(f"| {b['name']} | {fmt(b['real_time'])} {unit} | {fmt(b['cpu_time'])} {unit} | {counters} |")
PY
