#!/usr/bin/env bash
# Names every test that the last ctest run in BUILD_DIR skipped, with the reason the test gave
# (the message after GoogleTest's "Skipped" line), and every group of tests the configuration
# left out. Prints nothing when nothing was skipped.
#   usage: tests/skipped_tests.sh BUILD_DIR
set -u
build="${1:?usage: $0 BUILD_DIR}"
log="$build/Testing/Temporary/LastTest.log"
left_out="$build/tests_left_out.txt"

skipped=""
if [ -f "$log" ]; then
  # A test's block in the log starts with "N/M Test: NAME"; between GoogleTest's
  # "file:line: Skipped" and "[  SKIPPED ]" lines stands the reason, on one or more lines.
  skipped=$(awk '
    /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); next }
    /: Skipped$/ { reading = 1; reason = ""; next }
    reading && /^\[  SKIPPED \] / {
      reading = 0
      if (reason == "") reason = "(no reason given)"
      print "  " name ": " reason
      next
    }
    reading { reason = (reason == "" ? $0 : reason " " $0) }
  ' "$log" | sort)
fi

if [ -z "$skipped" ] && [ ! -s "$left_out" ]; then
  exit 0
fi
echo
if [ -n "$skipped" ]; then
  echo "Skipped tests ($(printf '%s\n' "$skipped" | wc -l)):"
  printf '%s\n' "$skipped"
fi
if [ -s "$left_out" ]; then
  echo "Tests not built:"
  sed 's/^/  /' "$left_out"
fi
