#!/usr/bin/env bash
# Benchmark of the terminal picture: a 420-cell load typed into the real program on a real
# terminal (a headless tmux pane), with the full-screen picture and with the picture drawn
# off-screen only (-Dpym.terminal=false, line editing kept). The load is timed by the back
# end's trace, from the typed line to the next prompt's request. Prints the median of each
# and the difference. Usage: terminal_bench.sh [BUILD_DIR] [RUNS]   (defaults: build, 5)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
case $build in /*) ;; *) build=$root/$build ;; esac
command -v tmux >/dev/null || { echo "terminal_bench: tmux is needed" >&2; exit 1; }

dir=$(mktemp -d /tmp/cellvane-terminal-bench-XXXXXX)
socket=cellvane-bench-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT
mkdir -p "$dir/spreadsheets"
cp "$build/cellvane" "$build/pym.jar" "$dir/"
source "$root/tests/backend/bench_sheet.sh"
writeFullSheet "$dir/spreadsheets/full.txt"

median() {
  sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

terminalLoad full.txt > /dev/null  # warms the file cache
# The two kinds alternate, so that a change in the machine's load falls on both alike.
: > "$dir/with"
: > "$dir/without"
for i in $(seq 1 "$runs"); do
  terminalLoad full.txt >> "$dir/with"
  terminalLoad full.txt -Dpym.terminal=false >> "$dir/without"
done
with=$(median < "$dir/with")
without=$(median < "$dir/without")
awk -v with="$with" -v without="$without" -v runs="$runs" 'BEGIN {
  printf "Cellvane terminal picture (a 420-cell load, median of %d sessions)\n", runs
  printf "  picture on the terminal:   %7.0f ms\n", with
  printf "  picture off-screen only:   %7.0f ms\n", without
  printf "  difference:                %+7.0f ms (%+.1f%%)\n", with - without, (with - without) * 100 / without
}'
