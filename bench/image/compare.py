#!/usr/bin/env python3
"""Runs image_bench once (interleaved repetitions, so that every peer sees the same machine load)
and prints each of our paths as a ratio of its peers' pixel rates, medians of the repetitions.

usage: compare.py path/to/image_bench [repetitions]
"""
import json
import statistics
import subprocess
import sys
from collections import defaultdict

bench = sys.argv[1]
repetitions = sys.argv[2] if len(sys.argv) > 2 else "7"
out = subprocess.run(
    [bench, "--benchmark_format=json", "--benchmark_min_time=0.1",
     f"--benchmark_repetitions={repetitions}", "--benchmark_enable_random_interleaving=true"],
    check=True, capture_output=True, text=True).stdout
rates = defaultdict(list)
for run in json.loads(out)["benchmarks"]:
    if run.get("run_type") == "iteration":
        rates[run["run_name"]].append(run["items_per_second"])

# "Who_Group/case" -> case -> who -> median pixels per second
cases = defaultdict(dict)
for name, values in rates.items():
    who, _, case = name.partition("/")
    cases[case][who.split("_")[0]] = statistics.median(values)

print(f"{'case':18} {'ours Mpx/s':>11}  ratios (ours / peer)")
for case, by in cases.items():
    ours = by.get("Ours")
    if ours is None:
        continue
    peers = "  ".join(f"{who} {ours / rate:5.2f}x ({rate / 1e6:.0f})"
                      for who, rate in sorted(by.items()) if who != "Ours")
    print(f"{case:18} {ours / 1e6:11.0f}  {peers}")
