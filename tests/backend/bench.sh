#!/usr/bin/env bash
# Benchmark of the real program with the real back end, headless and scripted. Prints, each
# as a time and as a ratio to its floor: launch to the first prompt (floor: the 1.0 s target,
# no cell flashes there), one `set` of a cell with no dependents (floor: one flashed cell,
# 10 ms) and loading a sheet of all 420 cells (floor: 420 flashed cells, 4.2 s).
# Usage: bench.sh [BUILD_DIR] [RUNS]   (defaults: build, 5; the median of the runs is shown)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
case $build in /*) ;; *) build=$root/$build ;; esac
for f in "$build/cellvane" "$build/pym.jar"; do
  if [ ! -e "$f" ]; then
    echo "bench: $f is missing; build first (make)" >&2
    exit 1
  fi
done

dir=$(mktemp -d /tmp/cellvane-bench-XXXXXX)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/spreadsheets"
cp "$build/cellvane" "$build/pym.jar" "$dir/"

# A sheet of all 12 x 35 cells, each a plain number, so that each flashes exactly once.
for row in $(seq 1 35); do
  for col in A B C D E F G H I J K L; do
    echo "$col$row = $row"
  done
done > "$dir/spreadsheets/full.txt"

sets=50
: > "$dir/empty.txt"
for i in $(seq 1 $sets); do echo "set A1 = $i"; done > "$dir/sets.txt"
echo "load full.txt" > "$dir/load.txt"

# Milliseconds one scripted session takes, from start to the end of the script.
session() {
  local start end
  start=$(date +%s%N)
  (cd "$dir" && JDK_JAVA_OPTIONS="-Dpym.headless=true -Dpym.script=$1" ./cellvane \
    </dev/null >/dev/null 2>&1)
  end=$(date +%s%N)
  echo $(( (end - start) / 1000000 ))
}

median() {
  local script=$1 i
  for i in $(seq 1 "$runs"); do session "$script"; done | sort -n | awk '
    { v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

session empty.txt > /dev/null  # warms the file cache
launch=$(median empty.txt)
setsTotal=$(median sets.txt)
loadTotal=$(median load.txt)

awk -v launch="$launch" -v sets="$setsTotal" -v n="$sets" -v load="$loadTotal" -v runs="$runs" '
BEGIN {
  perSet = (sets - launch) / n
  loading = load - launch
  printf "Cellvane benchmark (headless, median of %d runs)\n", runs
  printf "  launch to first prompt:      %7.1f ms   ratio to 1000 ms target: %.2f (target 1.00)\n", launch, launch / 1000
  printf "  set, no dependents:          %7.2f ms   ratio to 10 ms floor:    %.2f (target 1.30)\n", perSet, perSet / 10
  printf "  load of a 420-cell sheet:    %7.1f ms   ratio to 4200 ms floor:  %.2f (target 1.15)\n", loading, loading / 4200
}'
