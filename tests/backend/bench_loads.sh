#!/usr/bin/env bash
# Benchmark of loading sheet files whose line-by-line cost would grow with the square of the
# file (a benchmark, not a test: nothing here fails on a slow figure). Each figure is one line
# that names it, with its target and the word "within" or "over":
#   - 420 formulas where each cell refers to the two cells after it (every line refers to later
#     lines), loaded by a piped session, and the same typed into the program on a real terminal
#     (a headless tmux pane, the full-screen picture drawn);
#   - 10,000 lines alternating Bk = A1 + i and A1 = i, piped;
#   - 420 lines X = sum(M1:V1000), each over 10,000 cells outside the sheet (9.7 KB), piped,
#     then the same file with a bad last line loaded after it (the sheet is put back), with the
#     program's peak resident size, and its resident size after `clear` next to that of a fresh
#     start at its first prompt.
# The piped loads are timed from the typed line's arrival to the "Loaded file" line, the
# terminal load by the back end's trace. Usage: bench_loads.sh [BUILD_DIR]   (default: build)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
case $build in /*) ;; *) build=$root/$build ;; esac
for f in "$build/cellvane" "$build/pym.jar"; do
  [ -e "$f" ] || { echo "bench_loads: $f is missing; build first (make)" >&2; exit 1; }
done

dir=$(mktemp -d /tmp/cellvane-bench-loads-XXXXXX)
socket=cellvane-bench-loads-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT
mkdir -p "$dir/spreadsheets"
cp "$build/cellvane" "$build/pym.jar" "$dir/"
source "$root/tests/backend/bench_sheet.sh"

# The 420 cells in row order (A1, B1, ..., L1, A2, ...); cell k refers to cells k + 1 and k + 2.
awk 'function name(k) { return sprintf("%c%d", 65 + k % 12, 1 + int(k / 12)) }
  BEGIN { for (k = 0; k < 420; k++) {
    if (k < 418) printf "%s = (%s - %s) / 2 + %d\n", name(k), name(k + 1), name(k + 2), k
    else printf "%s = %d\n", name(k), k } }' > "$dir/spreadsheets/forward.txt"
awk 'BEGIN { for (i = 0; i < 5000; i++) printf "B%d = A1 + %d\nA1 = %d\n", 1 + i % 35, i, i }' \
  > "$dir/spreadsheets/alternating.txt"
awk 'BEGIN { for (k = 0; k < 420; k++) printf "%c%d = sum(M1:V1000)\n", 65 + k % 12, 1 + int(k / 12) }' \
  > "$dir/spreadsheets/sum.txt"
{ cat "$dir/spreadsheets/sum.txt"; echo "A1 = 1 +"; } > "$dir/spreadsheets/sumbad.txt"

now() { date +%s%N; }

# A piped session of the program with its input a FIFO held open by this shell: start, type
# and waitFor the output. The program's process id is in $program.
start() {
  rm -f "$dir/in" "$dir/out"
  mkfifo "$dir/in"
  (cd "$dir" && exec ./cellvane < in > out 2>/dev/null) &
  program=$!
  exec 3> "$dir/in"
  waitFor "Enter command: " 1
}
typeLine() { echo "$1" >&3; }
# Waits until the output holds the text COUNT times; 600 s at most.
waitFor() {
  local text=$1 count=$2 i
  for i in $(seq 1 60000); do
    [ "$(grep -o -F -- "$text" "$dir/out" 2>/dev/null | wc -l)" -ge "$count" ] && return 0
    sleep 0.01
  done
  echo "bench_loads: no \"$text\" in time" >&2
  return 1
}
stop() {
  typeLine quit
  exec 3>&-
  wait "$program" 2>/dev/null || true
  sleep 0.5
}
# A field of /proc/PID/status in kB (VmHWM: the peak resident size so far; VmRSS: now).
memory() { awk -v field="$1:" '$1 == field { print $2 }' "/proc/$program/status"; }

# Milliseconds of one piped load of the file, in a fresh session.
pipedLoad() {
  local started
  start
  started=$(now)
  typeLine "load $1"
  waitFor "Loaded file" 1
  echo $((($(now) - started) / 1000000))
  stop
}

verdict() { awk -v value="$1" -v target="$2" 'BEGIN { print (value <= target ? "within" : "over") }'; }

seconds() { awk -v ms="$1" 'BEGIN { printf "%.2f s", ms / 1000 }'; }

figure() {
  printf "  %-58s %10s   target at most %s: %s\n" "$1" "$2" "$3" "$4"
}

echo "Cellvane sheet loads (one run each, headless, real back end)"
pipedLoad forward.txt > /dev/null  # warms the file cache
ms=$(pipedLoad forward.txt)
figure "420 forward-referring formulas, piped:" "$(seconds "$ms")" "5 s" "$(verdict "$ms" 5000)"
if command -v tmux > /dev/null; then
  ms=$(terminalLoad forward.txt)
  figure "420 forward-referring formulas, on the terminal (tmux):" "$(seconds "$ms")" "5 s" \
    "$(verdict "$ms" 5000)"
else
  echo "  420 forward-referring formulas, on the terminal: not measured (tmux is missing)"
fi
ms=$(pipedLoad alternating.txt)
figure "10,000 alternating lines Bk = A1 + i, A1 = i, piped:" "$(seconds "$ms")" "5 s" \
  "$(verdict "$ms" 5000)"

start
fresh=$(memory VmRSS)
started=$(now)
typeLine "load sum.txt"
waitFor "Loaded file" 1
ms=$((($(now) - started) / 1000000))
started=$(now)
typeLine "load sumbad.txt"
waitFor "Error in load command" 1
failedMs=$((($(now) - started) / 1000000))
peak=$(memory VmHWM)
typeLine "clear"
waitFor "Enter command: " 4
cleared=$(memory VmRSS)
stop
figure "420 lines X = sum(M1:V1000) ($(wc -c < "$dir/spreadsheets/sum.txt") bytes), piped:" \
  "$(seconds "$ms")" "5 s" "$(verdict "$ms" 5000)"
figure "  the same with a bad last line, loaded after it (put back):" "$(seconds "$failedMs")" \
  "5 s" "$(verdict "$failedMs" 5000)"
figure "  the program's peak resident size:" "$((peak / 1024)) MB" "500 MB" \
  "$(verdict "$peak" $((500 * 1024)))"
figure "  after clear ($((fresh / 1024)) MB at a fresh start):" "$((cleared / 1024)) MB" \
  "fresh + 50 MB" "$(verdict "$cleared" $((fresh + 50 * 1024)))"
