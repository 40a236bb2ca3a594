#!/usr/bin/env bash
# Benchmark of the real program with the real back end, headless and scripted (a benchmark,
# not a test: nothing here fails on a slow figure). Prints, with the median of the runs and
# their spread (lowest to highest):
#   - launch to the first prompt (until the prompt appears on the output of a piped session),
#     against a trivial Java program's start to its output, measured the same way in the
#     same run;
#   - beside it, the floor of the launch: a Java program that does nothing but measure one
#     label as the back end does, timed the same way; and, without a verdict, the launch
#     against the cheapest correct way found to get that label's integers (from the font
#     alone, without the drawing code; the bench checks that both give the same integers);
#   - one `set` of a cell with no dependents, against its 10 ms pause;
#   - loading a sheet of all 420 cells, against its 4.2 s of pauses and against the physical
#     floor: the very same request lines replayed against the real back end by a minimal
#     client with buffered reads (tests/backend/bench_replay.cpp);
#   - piped sessions (`cellvane < commands`), each timed from the start to the program's exit:
#     an empty one against the label floor program's whole run (start to exit), and the
#     420-cell load and 100 `set` commands against the empty one; a piped session answers its
#     pauses at once;
#   - a piped session of 3,000 `set` commands over the whole sheet against the same session
#     pinned to one processor (taskset -c 0): more processors must not make it slower;
#   - the processor time of the program and the back end together (all threads) for the
#     piped 420-cell load less that of the empty piped session, without a verdict;
#   - the program's processor time (user and system, its own thread alone) per shown cell: that
#     of the piped 420-cell load less that of an empty piped session, over 420, against the
#     floor, a minimal client's processor time for the load's round trips (the same request
#     lines replayed as the same piped session, written as the program writes them and each
#     reply waited for as the program waits for it, looking for it first where the program
#     does); beside it, without a verdict, against the same client sleeping in every read;
#   - the program's processor time for 100 re-sets of a sum over 408 cells against that over
#     10 cells (each a piped session less an empty one): a re-set costs what it touches;
#   - the back end's resident size and threads, each taken 2 s after it went idle at a prompt:
#     after the start, after the 420-cell load and after 10,000 `set` commands (piped sessions
#     that keep their input open), and as before at the moment the prompt is asked for;
#   - the same timings pinned to two cores (taskset -c 0,1), with the verdicts of the launch,
#     the piped sessions and the processor time per cell against their two-core targets;
#   - the machine's load average before and after, so that a miss can be told from a busy
#     machine.
# Each verdict is a line of its own that names its figure and its yardstick, then the target
# and the word "within" or "over". The launch is timed from outside; the commands (set, load,
# floor) by the back end's trace of the lines it read and wrote.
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

source "$root/tests/backend/bench_sheet.sh"
writeFullSheet "$dir/spreadsheets/full.txt"

sets=50
for i in $(seq 1 $sets); do echo "set A1 = $i"; done > "$dir/sets.txt"
echo "load full.txt" > "$dir/load.txt"
: > "$dir/empty.txt"
for i in $(seq 1 100); do echo "set A1 = $i"; done > "$dir/sets100.txt"
# Re-sets of one formula over 408 cells (A1:L34) and over 10, into a cell outside both.
for i in $(seq 1 100); do echo "set A35 = sum(A1:L34)"; done > "$dir/resets408.txt"
for i in $(seq 1 100); do echo "set A35 = sum(A1:A10)"; done > "$dir/resets10.txt"
# 10,000 and 3,000 commands setting every cell of the sheet in turn.
for n in 10000 3000; do
  awk -v n=$n 'BEGIN { for (i = 0; i < n; i++) printf "set %c%d = %d\n", 65 + i % 12, 1 + int(i / 12) % 35, i }' \
    > "$dir/sets$n.txt"
done

cat > "$dir/trivial/Trivial.java" <<'EOF'
public class Trivial {
    public static void main(String[] args) {
        System.out.println("started");
    }
}
EOF
# The least a fresh Java machine must do before the program's first prompt can come: measure
# one label, as the back end does (the headers' font, through a picture's pen, the fonts and
# the drawing machinery loaded on threads of their own meanwhile). The launch cannot be
# shorter than this program's start to its output.
cat > "$dir/trivial/FirstLabel.java" <<'EOF'
import java.awt.Font;
import java.awt.FontMetrics;
import java.awt.Graphics2D;
import java.awt.RenderingHints;
import java.awt.font.FontRenderContext;
import java.awt.image.BufferedImage;

public class FirstLabel {
    public static void main(String[] args) {
        System.setProperty("java.awt.headless", "true");
        Font font = new Font(Font.MONOSPACED, Font.BOLD, 12);
        new Thread() {
            @Override
            public void run() {
                font.getStringBounds("0123456789", new FontRenderContext(null, true, false));
            }
        }.start();
        new Thread() {
            @Override
            public void run() {
                new BufferedImage(64, 32, BufferedImage.TYPE_INT_RGB).createGraphics().fillRect(0, 0, 9, 9);
            }
        }.start();
        Graphics2D g = new BufferedImage(1, 1, BufferedImage.TYPE_INT_RGB).createGraphics();
        g.setRenderingHint(RenderingHints.KEY_TEXT_ANTIALIASING, RenderingHints.VALUE_TEXT_ANTIALIAS_ON);
        g.setRenderingHint(RenderingHints.KEY_FRACTIONALMETRICS, RenderingHints.VALUE_FRACTIONALMETRICS_OFF);
        FontMetrics metrics = g.getFontMetrics(font);
        System.out.println("measured " + metrics.stringWidth("12") + " " + metrics.getAscent());
        System.exit(0);
    }
}
EOF
# The same label's integers from the font alone, without the drawing machinery: the cheapest
# correct way found to the first label's measure (checked below to give the same integers).
cat > "$dir/trivial/FontLabel.java" <<'EOF'
import java.awt.Font;
import java.awt.font.FontRenderContext;

public class FontLabel {
    public static void main(String[] args) {
        System.setProperty("java.awt.headless", "true");
        Font font = new Font(Font.MONOSPACED, Font.BOLD, 12);
        // Antialiased, whole-pixel metrics: the hints the back end measures with.
        FontRenderContext frc = new FontRenderContext(null, true, false);
        // Rounded as the pen's metrics round them.
        int width = (int) (0.5 + font.getStringBounds("12", frc).getWidth());
        int ascent = (int) (0.95f + font.getLineMetrics("12", frc).getAscent());
        System.out.println("measured " + width + " " + ascent);
        System.exit(0);
    }
}
EOF
javac -d "$dir/trivial" "$dir/trivial/Trivial.java" "$dir/trivial/FirstLabel.java" \
  "$dir/trivial/FontLabel.java"
pen=$("$java" -cp "$dir/trivial" FirstLabel)
font=$("$java" -cp "$dir/trivial" FontLabel)
if [ "$pen" != "$font" ]; then
  echo "bench: the font alone gives \"$font\", the pen \"$pen\": FontLabel is no floor" >&2
  exit 1
fi

now() { date +%s%N; }

# Milliseconds from the program's start to its first prompt, in a piped session (which is
# headless, and writes the prompt to standard output as it is shown). PREFIX (e.g.
# "taskset -c 0,1") runs it pinned.
launch() {
  local prefix=${1:-}
  (cd "$dir" && "$replayer" first "Enter command: " $(prefixed "$prefix") ./cellvane 2>/dev/null)
  # The back end ends on its own just after; let it go before the next run.
  sleep 0.3
}

# The prefix's command with its full path, for a program started without a search of PATH.
prefixed() {
  local prefix=$1
  [ -z "$prefix" ] && return
  set -- $prefix
  echo "$(command -v "$1")" "${@:2}"
}

# The typed commands' times in a back end trace (pym.trace): for each command, from the result
# that carried the typed line to the next "PYMConsole.getLine()" read, in milliseconds. Timed
# by the back end's clock, so that the start of the Java machine does not blur them; the
# program and the replaying client are traced alike.
commandTimes() {
  awk '
    $2 == ">" && $3 == "PYMConsole.getLine()" { if (typed) print ($1 - typed) / 1000; asked = 1; typed = 0; next }
    $2 == "<" && asked && $3 ~ /^result:/ { typed = $1; asked = 0 }' "$1"
}

# The median command time of a traced session of the program.
tracedSession() {
  local script=$1 prefix=${2:-}
  rm -f "$dir/trace.txt"
  (cd "$dir" && JDK_JAVA_OPTIONS="-Dpym.headless=true -Dpym.script=$script -Dpym.trace=$dir/trace.txt" \
    $prefix ./cellvane </dev/null >/dev/null 2>&1)
  sleep 0.5
  commandTimes "$dir/trace.txt" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# A piped session typing the file's lines: the milliseconds from the program's start to its
# exit, then the processor time of the program and the back end together, all threads.
piped() {
  local script=$1 prefix=${2:-}
  (cd "$dir" && "$replayer" exit "$script" $(prefixed "$prefix") ./cellvane 2>/dev/null)
  sleep 0.3
}

# The figures NAME (milliseconds to the exit) and NAMECpu (processor time of both processes)
# of a piped session typing the file's lines.
pipedFigures() {
  local name=$1 script=$2 prefix=${3:-} out
  out=$(piped "$script" "$prefix")
  echo "$name=${out% *} ${name}Cpu=${out#* }"
}

# Milliseconds from the start of the label-measuring program to its exit.
labelExit() {
  local prefix=${1:-} out
  out=$("$replayer" exit /dev/null $(prefixed "$prefix") "$java" -cp "$dir/trivial" FirstLabel 2>/dev/null)
  echo "${out% *}"
}

# The program's own processor time in milliseconds for a piped session typing the file's lines.
programCpu() {
  local script=$1 prefix=${2:-}
  (cd "$dir" && "$replayer" cpu "$script" $(prefixed "$prefix") ./cellvane 2>/dev/null)
  sleep 0.3
}

# A minimal client's processor time in milliseconds for the first command of a recorded session,
# replayed as a piped session typing the file's lines; MODE replay-cpu waits for each reply as
# the program does, replay-cpu-sleeping sleeps in every read at once.
replayedCpu() {
  local script=$1 prefix=${2:-} mode=${3:-replay-cpu}
  (cd "$dir" && $prefix "$replayer" "$mode" "$dir/$script.log" "$script" "$java" -jar pym.jar \
    cellvane 2>/dev/null)
  sleep 0.3
}

# The back end's resident size and threads, 2 s after it went idle at the prompt that follows
# the file's lines, typed as a piped session that keeps its input open: the figures NAMEKb and
# NAMEThreads.
idleMemory() {
  local name=$1 script=$2
  (cd "$dir" && "$replayer" idle "$script" 2 ./cellvane 2>/dev/null) |
    awk -v name="$name" '{ print name "Kb=" $1, name "Threads=" $3 }'
  sleep 0.3
}

# Milliseconds from a trivial Java program's start to its output, measured the same way.
trivial() {
  local prefix=${1:-}
  "$replayer" first "started" $(prefixed "$prefix") "$java" -cp "$dir/trivial" Trivial 2>/dev/null
}

# Milliseconds from the start of a label-measuring program above (FirstLabel, FontLabel) to
# its output.
firstLabel() {
  local prefix=${1:-} class=${2:-FirstLabel}
  "$replayer" first "measured" $(prefixed "$prefix") "$java" -cp "$dir/trivial" "$class" 2>/dev/null
}

# The recorded request lines of a session, replayed by the minimal client and traced like the
# program: the milliseconds of its first command.
replayed() {
  local script=$1 prefix=${2:-}
  rm -f "$dir/trace.txt"
  (cd "$dir" && JDK_JAVA_OPTIONS="-Dpym.headless=true -Dpym.script=$script -Dpym.trace=$dir/trace.txt" \
    $prefix "$replayer" replay "$dir/$script.log" "$java" -jar pym.jar cellvane >/dev/null 2>&1)
  sleep 0.5
  commandTimes "$dir/trace.txt" | head -1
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

record load.txt

# One figure: NAME=VALUE, the value what the rest of the line prints. The reports read each
# figure by its name.
figure() {
  local name=$1
  shift
  echo "$name=$("$@")"
}

# All figures of one configuration, one line per run. The figures of a run are taken one right
# after the other (paired runs), so that the ratio of the load to its floor compares two runs
# under the same load of the machine.
figures() {
  local prefix=${1:-} i
  launch "$prefix" > /dev/null  # warms the file cache
  for i in $(seq 1 "$runs"); do
    {
      figure java trivial "$prefix"
      figure launch launch "$prefix"
      figure set tracedSession sets.txt "$prefix"
      figure load tracedSession load.txt "$prefix"
      figure floor replayed load.txt "$prefix"
      figure label firstLabel "$prefix"
      figure fontLabel firstLabel "$prefix" FontLabel
      figure labelExit labelExit "$prefix"
      pipedFigures pipedEmpty empty.txt "$prefix"
      pipedFigures pipedLoad load.txt "$prefix"
      pipedFigures pipedSets sets100.txt "$prefix"
      pipedFigures session3000 sets3000.txt "$prefix"
      pipedFigures session3000One sets3000.txt "taskset -c 0"
      figure cpuLoad programCpu load.txt "$prefix"
      figure cpuEmpty programCpu empty.txt "$prefix"
      figure cpuFloor replayedCpu load.txt "$prefix"
      figure cpuFloorSleeping replayedCpu load.txt "$prefix" replay-cpu-sleeping
      figure cpuResets408 programCpu resets408.txt "$prefix"
      figure cpuResets10 programCpu resets10.txt "$prefix"
    } | paste -sd' '
  done
}

# The memory figures, one line per run.
memoryFigures() {
  local i
  for i in $(seq 1 3); do
    echo "$(idleMemory start empty.txt) $(idleMemory load load.txt) $(idleMemory sets sets10000.txt)"
  done
}

figures "" > "$dir/all.txt"
figures "taskset -c 0,1" > "$dir/two.txt"
memoryFigures > "$dir/memory.txt"
loadAfter=$(cut -d' ' -f1-3 /proc/loadavg)

# For both reports: the figures of a run, and the median, lowest and highest of the first n
# figures of an array.
stats='
  # Reads the line'"'"'s NAME=VALUE words into f. False, with a message, when one of the names
  # (separated by blanks) has no value.
  function readFigures(names,   i, eq, n, wanted) {
    split("", f)
    for (i = 1; i <= NF; i++) { eq = index($i, "="); f[substr($i, 1, eq - 1)] = substr($i, eq + 1) }
    n = split(names, wanted, " ")
    for (i = 1; i <= n; i++) if (f[wanted[i]] == "") {
      printf "bench: run %d has no figure %s\n", NR, wanted[i] > "/dev/stderr"
      return 0
    }
    return 1
  }
  # Values read from the runs are texts: each is made a number (+ 0) before it is compared.
  function median(a, n,   i, j, t, b) {
    for (i = 1; i <= n; i++) b[i] = a[i] + 0
    for (i = 2; i <= n; i++) for (j = i; j > 1 && b[j - 1] > b[j]; j--) { t = b[j]; b[j] = b[j - 1]; b[j - 1] = t }
    return (n % 2) ? b[(n + 1) / 2] : (b[n / 2] + b[n / 2 + 1]) / 2
  }
  function low(a, n,   i, m) { m = a[1] + 0; for (i = 2; i <= n; i++) if (a[i] + 0 < m) m = a[i] + 0; return m }
  function high(a, n,   i, m) { m = a[1] + 0; for (i = 2; i <= n; i++) if (a[i] + 0 > m) m = a[i] + 0; return m }
  '

# The report of one configuration. TARGETS holds NAME=VALUE words: the targets of the launch
# against its floor (launch), of the piped sessions (empty, sets, load, session3000) and of the
# program's processor time per cell against its floor (cpuCell), and, when "pauses=1" is among
# them, the verdicts of the commands against their pauses and floors and of the re-sets.
report() {
  awk -v targets="$2" -v runs="$runs" -v sets="$sets" "$stats"'
  BEGIN {
    n = split(targets, words, " ")
    for (i = 1; i <= n; i++) { eq = index(words[i], "="); t[substr(words[i], 1, eq - 1)] = substr(words[i], eq + 1) + 0 }
  }
  # One verdict on a line of its own: the figure, its yardstick, the value, the target.
  function verdict(what, value, target, format) {
    printf "  %s: " format "  target at most %.2f: %s\n", what, value, target, value <= target ? "within" : "over"
  }
  function range(a) { return sprintf("(runs %.0f..%.0f ms)", low(a, NR), high(a, NR)) }
  function paired(a, digits) { return sprintf("(paired runs %." digits "f..%." digits "f)", low(a, NR), high(a, NR)) }
  !readFigures("java launch set load floor label fontLabel labelExit pipedEmpty pipedEmptyCpu pipedLoad pipedLoadCpu pipedSets pipedSetsCpu session3000 session3000One cpuLoad cpuEmpty cpuFloor cpuFloorSleeping cpuResets408 cpuResets10") {
    failed = 1; exit }
  { java[NR] = f["java"]; launch[NR] = f["launch"]; set[NR] = f["set"]; load[NR] = f["load"]
    floor[NR] = f["floor"]; label[NR] = f["label"]; fontLabel[NR] = f["fontLabel"]
    labelExit[NR] = f["labelExit"]; pipedEmpty[NR] = f["pipedEmpty"]
    pipedLoad[NR] = f["pipedLoad"]; pipedSets[NR] = f["pipedSets"]
    s3000[NR] = f["session3000"]; s3000One[NR] = f["session3000One"]
    cpuCell[NR] = (f["cpuLoad"] - f["cpuEmpty"]) / 420; cpuFloorCell[NR] = f["cpuFloor"] / 420
    cpuCellRatio[NR] = cpuCell[NR] / cpuFloorCell[NR]
    cpuSleepingCell[NR] = f["cpuFloorSleeping"] / 420; cpuSleepingRatio[NR] = cpuCell[NR] / cpuSleepingCell[NR]
    cpuBoth[NR] = f["pipedLoadCpu"] - f["pipedEmptyCpu"]
    startRatio[NR] = launch[NR] / java[NR]; floorRatio[NR] = load[NR] / floor[NR]
    labelRatio[NR] = label[NR] / java[NR]
    launchFloorRatio[NR] = launch[NR] / label[NR]; launchFontRatio[NR] = launch[NR] / fontLabel[NR]
    emptyRatio[NR] = pipedEmpty[NR] / labelExit[NR]
    pipedLoadRatio[NR] = pipedLoad[NR] / pipedEmpty[NR]; pipedSetsRatio[NR] = pipedSets[NR] / pipedEmpty[NR]
    s3000Ratio[NR] = s3000[NR] / s3000One[NR]
    resets408[NR] = f["cpuResets408"] - f["cpuEmpty"]; resets10[NR] = f["cpuResets10"] - f["cpuEmpty"]
    resetsRatio[NR] = resets408[NR] / resets10[NR] }
  END {
    if (failed) exit 1
    n = NR
    printf "  trivial Java program start:  %7.0f ms  %s\n", median(java, n), range(java)
    printf "  launch to first prompt:      %7.0f ms  %s, %.2f times the Java start %s\n", median(launch, n), range(launch), median(startRatio, n), paired(startRatio, 2)
    printf "    floor, Java measuring one label: %.0f ms %s, %.2f times the Java start\n", median(label, n), range(label), median(labelRatio, n)
    verdict("launch to first prompt, times the label floor program", median(launchFloorRatio, n), t["launch"], "%.2f " paired(launchFloorRatio, 2))
    printf "    the label from the font alone: %.0f ms %s; the launch %.2f times it %s\n", median(fontLabel, n), range(fontLabel), median(launchFontRatio, n), paired(launchFontRatio, 2)
    printf "  empty piped session:         %7.0f ms  %s to the exit\n", median(pipedEmpty, n), range(pipedEmpty)
    printf "    label floor program, start to exit: %.0f ms %s\n", median(labelExit, n), range(labelExit)
    verdict("empty piped session, times the label floor program start to exit", median(emptyRatio, n), t["empty"], "%.2f " paired(emptyRatio, 2))
    printf "  piped 100 set commands:      %7.0f ms  %s to the exit\n", median(pipedSets, n), range(pipedSets)
    verdict("piped 100 set commands, times an empty piped session", median(pipedSetsRatio, n), t["sets"], "%.2f " paired(pipedSetsRatio, 2))
    printf "  piped 420-cell load:         %7.0f ms  %s to the exit\n", median(pipedLoad, n), range(pipedLoad)
    verdict("piped 420-cell load, times an empty piped session", median(pipedLoadRatio, n), t["load"], "%.2f " paired(pipedLoadRatio, 2))
    printf "    processor time of both processes, less an empty piped session: %.0f ms (runs %.0f..%.0f ms), no verdict\n", median(cpuBoth, n), low(cpuBoth, n), high(cpuBoth, n)
    printf "  piped 3,000 set commands:    %7.0f ms  %s; pinned to one processor %.0f ms %s\n", median(s3000, n), range(s3000), median(s3000One, n), range(s3000One)
    verdict("piped 3,000 set commands, times the same pinned to one processor", median(s3000Ratio, n), t["session3000"], "%.2f " paired(s3000Ratio, 2))
    printf "  program CPU per shown cell:  %7.3f ms  (runs %.3f..%.3f ms; the piped load less an empty piped session, / 420)\n", median(cpuCell, n), low(cpuCell, n), high(cpuCell, n)
    printf "    floor, a minimal client:   %7.3f ms  (runs %.3f..%.3f ms; the load'"'"'s lines replayed, written and waited for as the program does)\n", median(cpuFloorCell, n), low(cpuFloorCell, n), high(cpuFloorCell, n)
    verdict("program CPU per shown cell, times the minimal client'"'"'s", median(cpuCellRatio, n), t["cpuCell"], "%.2f " paired(cpuCellRatio, 2))
    printf "    a minimal client that sleeps in every read: %.3f ms (runs %.3f..%.3f ms); the program %.2f times it %s, no verdict\n", median(cpuSleepingCell, n), low(cpuSleepingCell, n), high(cpuSleepingCell, n), median(cpuSleepingRatio, n), paired(cpuSleepingRatio, 2)
    printf "  set, no dependents:          %7.2f ms  (runs %.2f..%.2f ms; each the median of %d sets)\n", median(set, n), low(set, n), high(set, n), sets
    printf "  load of a 420-cell sheet:    %7.0f ms  %s\n", median(load, n), range(load)
    printf "    physical floor (replayed): %7.0f ms  %s, %.3f times the pauses\n", median(floor, n), range(floor), median(floor, n) / 4200
    printf "  100 re-sets of a sum, program CPU: %.1f ms over 408 cells (runs %.1f..%.1f), %.1f ms over 10 (runs %.1f..%.1f), each less an empty piped session\n", median(resets408, n), low(resets408, n), high(resets408, n), median(resets10, n), low(resets10, n), high(resets10, n)
    if (t["pauses"]) {
      verdict("set, times its 10 ms pause", median(set, n) / 10, 1.12, "%.3f")
      verdict("load of a 420-cell sheet, times its 4200 ms pauses", median(load, n) / 4200, 1.13, "%.3f")
      verdict("load of a 420-cell sheet, times its replayed floor", median(floorRatio, n), 1.03, "%.3f " paired(floorRatio, 3))
      verdict("re-sets over 408 cells, times those over 10", median(resetsRatio, n), 3, "%.2f " paired(resetsRatio, 2))
    } else {
      printf "    set %.3f times its pause, load %.3f times its pauses and %.3f times its floor, re-sets over 408 cells %.2f times those over 10: no verdict here\n", median(set, n) / 10, median(load, n) / 4200, median(floorRatio, n), median(resetsRatio, n)
    }
  }' "$1"
}

# The memory report: each figure the median of the runs in MB, with their spread, and the
# ratios of the medians.
memoryReport() {
  awk "$stats"'
  function within(value, target) { return value <= target ? "within" : "over" }
  !readFigures("startKb startThreads loadKb loadThreads setsKb setsThreads") { failed = 1; exit }
  { start[NR] = f["startKb"] / 1024; load[NR] = f["loadKb"] / 1024; sets[NR] = f["setsKb"] / 1024
    startThreads = f["startThreads"]; loadThreads = f["loadThreads"]; setsThreads = f["setsThreads"] }
  END {
    if (failed) exit 1
    n = NR
    s = median(start, n); l = median(load, n); c = median(sets, n)
    printf "  after start:                 %7.1f MB  (runs %.1f..%.1f MB), %s threads\n", s, low(start, n), high(start, n), startThreads
    printf "  after the 420-cell load:     %7.1f MB  (runs %.1f..%.1f MB), %s threads\n", l, low(load, n), high(load, n), loadThreads
    printf "    times after start:         %7.2f     target at most 1.30: %s\n", l / s, within(l / s, 1.3)
    printf "  after 10,000 set commands:   %7.1f MB  (runs %.1f..%.1f MB), %s threads; target at most 120 MB: %s\n", c, low(sets, n), high(sets, n), setsThreads, within(c, 120)
    printf "    times after start:         %7.2f     target at most 1.50: %s\n", c / s, within(c / s, 1.5)
  }' "$1"
}

echo "Cellvane benchmark (headless, real back end, median of $runs runs)"
echo "load average before: $loadBefore   after: $loadAfter   ($(nproc) cores)"
echo "All cores:"
report "$dir/all.txt" "launch=1.20 empty=1.35 sets=1.25 load=1.8 session3000=1.1 cpuCell=1.25 pauses=1"
echo "Two cores (taskset -c 0,1), with the two-core targets; the pauses, floors and re-sets without verdict:"
report "$dir/two.txt" "launch=1.35 empty=1.35 sets=1.45 load=2.10 session3000=1.1 cpuCell=1.25"
echo "Back end memory (resident size, threads), 2 s after it went idle at a prompt ($(sed -n '$=' "$dir/memory.txt") runs):"
memoryReport "$dir/memory.txt"
echo "Back end memory at the moment the prompt is asked for, no verdict:"
read -r rss1 unit1 threads1 < <(sed -n 1p "$dir/load.txt.memory")
read -r rss2 unit2 threads2 < <(sed -n 2p "$dir/load.txt.memory")
awk -v a="$rss1" -v b="$rss2" -v t1="$threads1" -v t2="$threads2" 'BEGIN {
  printf "  after start:                 %7.1f MB, %s threads\n", a / 1024, t1
  printf "  after the 420-cell load:     %7.1f MB, %s threads\n", b / 1024, t2
}'
bash "$root/tests/backend/bench_loads.sh" "$build"
