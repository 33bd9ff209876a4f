#!/usr/bin/env bash
# Start-up to the first painted main window, and peak memory, of the program against an empty
# frameless Qt window (and the program's peak once its start-up has finished); then how often the idle program wakes with the pointer outside its window.
# Usage: bench/startup/measure.sh [BUILD_DIR] [RUNS]   (needs an X display; a release build is best)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
runs=${2:-20}
program=$PWD/$build/src/app/phonarix
minimal=$PWD/$build/bench/startup/bench_minimal_window
command -v /usr/bin/time >/dev/null || apt-get install -y -qq time >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/files"
cp "$build"/files/*.pxm "$work/files/" 2>/dev/null || true

measure() { # prints "median_seconds max_rss_kib"
  local -a times=() rss=()
  for _ in $(seq "$runs"); do
    # Wall time from the shell's microsecond clock (time's own %e has 10 ms steps); peak memory from time.
    start=$EPOCHREALTIME
    out=$(cd "$work" && PHONARIX_QUIT_AFTER_FIRST_PAINT=1 /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -n 1)
    end=$EPOCHREALTIME
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')")
    rss+=("$out")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%s ", a[int((NR+1)/2)]}'
  printf '%s\n' "${rss[@]}" | sort -n | tail -n 1
}

read -r p_time p_rss < <(measure "$program")
read -r m_time m_rss < <(measure "$minimal")
# The program finishes its start-up (printer, secondary windows, cursor) after the first paint, which the runs
# above stop at: its peak once started comes from a run of one second.
settled=$(cd "$work" && /usr/bin/time -f "%M" timeout -s TERM 1 "$program" 2>&1 >/dev/null | tail -n 1 || true)
echo "phonarix:        median ${p_time} s, peak ${p_rss} KiB to the first paint, ${settled} KiB once started"
echo "minimal window:  median ${m_time} s, peak ${m_rss} KiB"
awk -v a="$p_time" -v b="$m_time" -v c="$p_rss" -v d="$m_rss" \
  'BEGIN { printf "ratio: time %.2fx, memory %.2fx\n", (b > 0 ? a / b : 0), c / d }'

# Idle wake-ups: pointer parked away from the window, count poll returns over 3 s.
if command -v strace >/dev/null && command -v xdotool >/dev/null; then
  xdotool mousemove 0 0
  (cd "$work" && "$program") &
  pid=$!
  sleep 2
  wakeups=$(timeout 3 strace -f -e trace=poll,ppoll -p "$pid" 2>&1 | grep -c 'poll' || true)
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "idle poll calls in 3 s with the pointer outside: ${wakeups}"
fi
