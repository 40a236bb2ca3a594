#!/bin/sh
# Configures the build folder when it has no build files yet, then builds the targets one after
# the other, quietly: the whole output goes to BUILD_DIR/run-build.log and is shown only when a
# step fails. Meanwhile, when standard output is a terminal, one line says how far the build
# has come (the step's name and cmake's percentage, or Ninja's step counts), updated in place.
#   usage: cmake/build_quietly.sh BUILD_DIR JOBS "CMAKE_FLAGS" TARGET=NAME...
set -u
dir=${1:?usage: $0 BUILD_DIR JOBS CMAKE_FLAGS TARGET=NAME...}
jobs=$2
flags=$3
shift 3
log=$dir/run-build.log
heading="Building cellvane and its back end..."

if [ -t 1 ]; then
  terminal=1
  # Erases the line and writes the text at its start.
  show() { printf '\r\033[K%s %s' "$heading" "$1"; }
else
  terminal=0
  echo "$heading"
fi

# Runs the command with its output appended to the log, showing the step's progress; its status
# is the command's.
step() {
  name=$1
  shift
  status_file=$dir/run-build.status
  [ "$terminal" = 1 ] && show "$name"
  { "$@" 2>&1; echo $? > "$status_file"; } | while IFS= read -r line || [ -n "$line" ]; do
    printf '%s\n' "$line" >> "$log"
    [ "$terminal" = 1 ] || continue
    case $line in
      \[*%\]*)  # cmake's Makefiles: "[ 45%] Building ..."
        part=${line%%%\]*}
        show "$name ${part##*[[ ]}%" ;;
      \[*/*\]*)  # Ninja: "[12/140] Building ..."
        part=${line%%\]*}
        show "$name ${part#\[}" ;;
    esac
  done
  status=$(cat "$status_file" 2>/dev/null || echo 1)
  rm -f "$status_file"
  return "$status"
}

failed() {
  [ "$terminal" = 1 ] && echo
  cat "$log"
  echo "The build failed (log: $log)."
  exit 1
}

mkdir -p "$dir"
: > "$log"
if ! test -f "$dir/Makefile" && ! test -f "$dir/build.ninja"; then
  # shellcheck disable=SC2086 # the flags are words of their own
  step configuring cmake -S . -B "$dir" $flags || failed
fi
for pair in "$@"; do
  step "${pair#*=}" cmake --build "$dir" -j "$jobs" --target "${pair%%=*}" || failed
done
[ "$terminal" = 1 ] && show "done" && echo
exit 0
