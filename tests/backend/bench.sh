#!/usr/bin/env bash
# Benchmark of the real program with the real back end, headless and scripted (a benchmark,
# not a test: nothing here fails on a slow figure). Prints, with the median of the runs and
# their spread (lowest to highest):
#   - launch to the first prompt, against a trivial Java program started in the same run;
#   - one `set` of a cell with no dependents, against its 10 ms pause;
#   - loading a sheet of all 420 cells, against its 4.2 s of pauses and against the physical
#     floor: the very same request lines replayed against the real back end by a minimal
#     client with buffered reads (tests/backend/bench_replay.cpp), timed from the typed
#     line's arrival to the last line (the program's figure is its load session less its
#     launch session);
#   - the back end's resident size and threads after the start and after the load;
#   - the same timings pinned to two cores (taskset -c 0,1), without a verdict;
#   - the machine's load average before and after, so that a miss can be told from a busy
#     machine.
# Each targeted figure gets the word "within" or "over".
# Usage: bench.sh [BUILD_DIR] [RUNS]   (defaults: build, 5)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
case $build in /*) ;; *) build=$root/$build ;; esac
replayer=$build/tests/backend/bench_replay
for f in "$build/cellvane" "$build/pym.jar" "$replayer"; do
  if [ ! -e "$f" ]; then
    echo "bench: $f is missing; build first (make)" >&2
    exit 1
  fi
done
java=$(command -v java)
loadBefore=$(cut -d' ' -f1-3 /proc/loadavg)

dir=$(mktemp -d /tmp/cellvane-bench-XXXXXX)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/spreadsheets" "$dir/wrap" "$dir/trivial"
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

cat > "$dir/trivial/Trivial.java" <<'EOF'
public class Trivial {
    public static void main(String[] args) {
        System.out.println("started");
    }
}
EOF
javac -d "$dir/trivial" "$dir/trivial/Trivial.java"

now() { date +%s%N; }

# Milliseconds one scripted session of the program takes, from its start to its end (the end
# of the script closes the last window). PREFIX (e.g. "taskset -c 0,1") runs it pinned.
session() {
  local script=$1 prefix=${2:-} start end
  start=$(now)
  (cd "$dir" && JDK_JAVA_OPTIONS="-Dpym.headless=true -Dpym.script=$script" $prefix ./cellvane \
    </dev/null >/dev/null 2>&1)
  end=$(now)
  # The back end ends on its own just after; let it go before the next run.
  sleep 0.3
  echo $(( (end - start) / 1000000 ))
}

trivial() {
  local prefix=${1:-} start end
  start=$(now)
  $prefix "$java" -cp "$dir/trivial" Trivial >/dev/null 2>&1
  end=$(now)
  echo $(( (end - start) / 1000000 ))
}

# The recorded request lines of a session, replayed by the minimal client: the milliseconds
# of its first command alone (from the typed line's arrival to the last line sent).
replayed() {
  local script=$1 prefix=${2:-} ms
  ms=$(cd "$dir" && JDK_JAVA_OPTIONS="-Dpym.headless=true -Dpym.script=$script" \
    $prefix "$replayer" replay "$dir/$script.log" "$java" -jar pym.jar cellvane 2>/dev/null)
  sleep 0.3
  echo "${ms#* }"
}

# Records the request lines of a session of the program (and the back end's memory) through
# the client in record mode, standing in for "java" on PATH.
record() {
  local script=$1
  cat > "$dir/wrap/java" <<EOF
#!/bin/sh
exec "$replayer" record "$dir/$script.log" "$dir/$script.memory" "$java" "\$@"
EOF
  chmod +x "$dir/wrap/java"
  (cd "$dir" && PATH="$dir/wrap:$PATH" \
    JDK_JAVA_OPTIONS="-Dpym.headless=true -Dpym.script=$script" ./cellvane \
    </dev/null >/dev/null 2>&1)
  sleep 0.5
}

# Runs "$@" RUNS times; prints the median, the lowest and the highest value.
measure() {
  local i
  for i in $(seq 1 "$runs"); do "$@"; done | sort -n | awk '
    { v[NR] = $1 }
    END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m, v[1], v[NR] }'
}

record load.txt

# All figures of one configuration, as "name median low high" lines.
figures() {
  local prefix=${1:-}
  session empty.txt "$prefix" > /dev/null  # warms the file cache
  echo "java $(measure trivial "$prefix")"
  echo "launch $(measure session empty.txt "$prefix")"
  echo "sets $(measure session sets.txt "$prefix")"
  echo "load $(measure session load.txt "$prefix")"
  echo "floor $(measure replayed load.txt "$prefix")"
}

figures "" > "$dir/all.txt"
figures "taskset -c 0,1" > "$dir/two.txt"
loadAfter=$(cut -d' ' -f1-3 /proc/loadavg)

report() {
  awk -v verdicts="$2" -v runs="$runs" -v sets="$sets" '
  { med[$1] = $2; lo[$1] = $3; hi[$1] = $4 }
  function verdict(value, target) {
    if (verdicts == 0) return ""
    return sprintf("target at most %.2f: %s", target, value <= target ? "within" : "over")
  }
  function range(name) { return sprintf("(runs %d..%d ms)", lo[name], hi[name]) }
  END {
    launch = med["launch"]
    perSet = (med["sets"] - launch) / sets
    setLo = (lo["sets"] - hi["launch"]) / sets; setHi = (hi["sets"] - lo["launch"]) / sets
    load = med["load"] - launch
    floor = med["floor"]
    printf "  trivial Java program start:  %7.0f ms  %s\n", med["java"], range("java")
    printf "  launch to first prompt:      %7.0f ms  %s\n", launch, range("launch")
    printf "    in seconds:                %7.3f s   %s\n", launch / 1000, verdict(launch / 1000, 0.20)
    printf "    times the Java start:      %7.2f     %s\n", launch / med["java"], verdict(launch / med["java"], 3.5)
    printf "  set, no dependents:          %7.2f ms  (runs %.2f..%.2f ms)\n", perSet, setLo, setHi
    printf "    times its 10 ms pause:     %7.3f     %s\n", perSet / 10, verdict(perSet / 10, 1.12)
    printf "  load of a 420-cell sheet:    %7.0f ms  (session runs %d..%d ms, less the launch)\n", load, lo["load"], hi["load"]
    printf "    times its 4200 ms pauses:  %7.3f     %s\n", load / 4200, verdict(load / 4200, 1.13)
    printf "    physical floor (replayed): %7.0f ms  %s\n", floor, range("floor")
    printf "    floor times the pauses:    %7.3f\n", floor / 4200
    printf "    times the floor:           %7.3f     %s\n", load / floor, verdict(load / floor, 1.03)
  }' "$1"
}

echo "Cellvane benchmark (headless, real back end, median of $runs runs)"
echo "load average before: $loadBefore   after: $loadAfter   ($(nproc) cores)"
echo "All cores:"
report "$dir/all.txt" 1
echo "Two cores (taskset -c 0,1), no verdict:"
report "$dir/two.txt" 0
echo "Back end memory (resident size, threads), no verdict:"
read -r rss1 unit1 threads1 < <(sed -n 1p "$dir/load.txt.memory")
read -r rss2 unit2 threads2 < <(sed -n 2p "$dir/load.txt.memory")
awk -v a="$rss1" -v b="$rss2" -v t1="$threads1" -v t2="$threads2" 'BEGIN {
  printf "  after start:                 %7.1f MB, %s threads\n", a / 1024, t1
  printf "  after the 420-cell load:     %7.1f MB, %s threads\n", b / 1024, t2
}'
