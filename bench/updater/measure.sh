#!/usr/bin/env bash
# A 32 MiB module from nginx on the loopback: `curl -o` against the updater's whole path (bench_updater_download:
# progress handed to the GUI thread, staging file, trial decode, rename), best of RUNS each, and the GUI thread's
# longest stall during the updater's download.
# Usage: bench/updater/measure.sh [BUILD_DIR] [RUNS]   (a release build is best)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
runs=${2:-5}
pxm=$PWD/$build/tools/pxm/pxm
bench=$PWD/$build/bench/updater/bench_updater_download

work=$(mktemp -d)
state=$work/server
trap 'bash scripts/serve-updates.sh stop --state "$state"; rm -rf "$work"' EXIT
mkdir -p "$work/offer" "$work/files"
head -c $((32 << 20)) /dev/urandom >"$work/payload.bin"
"$pxm" pack --kind 0 --version 1.0.0 "$work/payload.bin" "$work/offer/big.pxm"
port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
port=18180
while port_in_use "$port"; do port=$((port + 1)); done
PXM="$pxm" bash scripts/serve-updates.sh start "$work/offer" --port "$port" --state "$state" >/dev/null
url="http://127.0.0.1:$port/phonarix/upd/big.pxm"
echo "module: $(stat -c %s "$work/offer/big.pxm") bytes"

best_curl=""
for _ in $(seq "$runs"); do
  t=$(curl -s -o "$work/curl.out" -w '%{time_total}' "$url")
  best_curl=$(awk -v a="$t" -v b="${best_curl:-1e9}" 'BEGIN { print (a < b) ? a : b }')
done
echo "curl -o: best ${best_curl} s"

best=""
best_transfer=""
stall=""
for _ in $(seq "$runs"); do
  line=$(QT_QPA_PLATFORM=offscreen "$bench" "http://127.0.0.1:$port" big.pxm "$work/files" 2>/dev/null)
  t=$(sed -E 's/.* seconds=([0-9.]+).*/\1/' <<<"$line")
  s=$(sed -E 's/.*longest_gui_stall_ms=([0-9.]+).*/\1/' <<<"$line")
  x=$(sed -E 's/.*transfer_seconds=([0-9.]+).*/\1/' <<<"$line")
  if [ -z "$best_transfer" ] || awk -v a="$x" -v b="$best_transfer" 'BEGIN { exit !(a < b) }'; then best_transfer=$x; fi
  if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
  if [ -z "$stall" ] || awk -v a="$s" -v b="$stall" 'BEGIN { exit !(a > b) }'; then stall=$s; fi
done
echo "updater: best ${best} s ($(awk -v a="$best" -v b="$best_curl" 'BEGIN { printf "%.2f", a / b }') x curl)"
echo "  of which the transfer with its Progress hand-offs: best ${best_transfer} s ($(awk -v a="$best_transfer" -v b="$best_curl" 'BEGIN { printf "%.2f", a / b }') x curl); the rest is the trial decode and the rename"
echo "GUI thread's longest stall (worst run): ${stall} ms"
