#!/usr/bin/env bash
# The About window's CPU at 30 frames a second from two builds of about_bench, e.g. the main branch's and this
# one's, run one after the other in each of RUNS rounds on the same display, so that both meet the same load.
# Each run keeps the window open for ten seconds and reports the process's user + system CPU time (all its
# threads, the software renderer's included) over the wall time, as a share of one core, and the frames drawn and
# swapped a second. Prints every run with the load average at its start, then the medians side by side.
# Usage: bench/about/compare.sh BEFORE_BENCH AFTER_BENCH [RUNS]   (needs an X display with OpenGL; without one
# an Xvfb with openbox is started)
set -euo pipefail
before=$(realpath "$1")
after=$(realpath "$2")
runs=${3:-5}
cd "$(dirname "$0")/../.."
source scripts/xserver.sh
start_xserver

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# cpu%, frames/s and swaps/s (or the whole window's compositions/s, in builds that counted those) of one run.
measure() {
  "$1" --benchmark_filter=BM_OpenAtThirtyFramesASecond --benchmark_format=json 2>/dev/null |
    python3 -c '
import json, sys
run = json.load(sys.stdin)["benchmarks"][0]
swaps = run.get("swaps_per_second", run.get("compositions_per_second", 0))
print("%.2f %.2f %.2f" % (run["cpu_percent_of_a_core"], run["frames_per_second"], swaps))'
}

cpu_before=() cpu_after=() fps_before=() fps_after=()
for round in $(seq "$runs"); do
  for which in before after; do
    load=$(cut -d' ' -f1 /proc/loadavg)
    read -r cpu fps swaps < <(measure "${!which}")
    printf 'round %d %-6s  load %5s  cpu %6s %% of a core  %6s frames/s  %6s swaps/s\n' \
      "$round" "$which" "$load" "$cpu" "$fps" "$swaps"
    if [ "$which" = before ]; then cpu_before+=("$cpu") fps_before+=("$fps"); else cpu_after+=("$cpu") fps_after+=("$fps"); fi
  done
done
printf '\nmedian of %d runs   before: %s %% of a core at %s frames/s   after: %s %% of a core at %s frames/s\n' \
  "$runs" "$(median "${cpu_before[@]}")" "$(median "${fps_before[@]}")" \
  "$(median "${cpu_after[@]}")" "$(median "${fps_after[@]}")"
