#!/usr/bin/env bash
# The make targets' manners, tried on a copy of the Makefile with stand-ins for the tools it runs
# (cmake, ctest, wine, wineserver), which record how they were called:
#   run      make run builds quietly: on a terminal one line, updated in place, says how far the
#            build has come; the build's output is shown only when it fails
#   windows  make windows-test runs Wine, and ends its server, in a prefix of the build's own
# usage: tests/make_targets_test.sh run|windows
set -u
case=${1:?usage: $0 run|windows}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tree=$work/tree
mkdir -p "$tree/cmake" "$work/bin" "$work/home"
cp "$source_dir/Makefile" "$tree/"
cp "$source_dir/cmake/build_quietly.sh" "$tree/cmake/"
export CALLS=$work/calls
: > "$CALLS"

# cmake: configuring makes the build folder's Makefile; building prints progress lines as cmake
# does and makes the program (which says that it ran) and the jar, or fails when FAIL_BUILD is
# set.
cat > "$work/bin/cmake" <<'EOF'
#!/bin/sh
echo "cmake $* WINEPREFIX=${WINEPREFIX-}" >> "$CALLS"
if [ "$1" = --build ]; then
  dir=$2
  echo "[  0%] Building CXX object first.cpp.o"
  if [ -n "${FAIL_BUILD-}" ]; then
    echo "broken.cpp:1:1: error: failed on purpose" >&2
    exit 2
  fi
  echo "[ 50%] Building CXX object second.cpp.o"
  echo "[100%] Built target"
  printf '#!/bin/sh\necho "the program ran"\n' > "$dir/cellvane"
  chmod +x "$dir/cellvane"
  : > "$dir/pym.jar"
  exit 0
fi
while [ $# -gt 0 ]; do
  if [ "$1" = -B ]; then
    mkdir -p "$2"
    : > "$2/Makefile"
  fi
  shift
done
EOF
for tool in ctest wine wineserver; do
  printf '#!/bin/sh\necho "%s $* WINEPREFIX=${WINEPREFIX-}" >> "$CALLS"\n' "$tool" > "$work/bin/$tool"
done
chmod +x "$work/bin/"*
export PATH=$work/bin:$PATH HOME=$work/home
# Run from make test, the copy is not part of that make's run.
unset MAKEFLAGS MFLAGS MAKELEVEL

failures=0
expect() {  # what, then a command that must succeed
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}
has() { grep -qF -- "$2" "$1"; }
lacks() { ! grep -qF -- "$2" "$1"; }

run_make() {  # output file, then make's arguments
  local out=$1
  shift
  (cd "$tree" && make "$@" </dev/null >"$out" 2>&1)
}

case $case in
run)
  heading="Building cellvane and its back end..."
  run_make "$work/plain" run
  expect "not on a terminal: the program runs" has "$work/plain" "the program ran"
  expect "not on a terminal: the heading alone" has "$work/plain" "$heading"
  expect "not on a terminal: no build output" lacks "$work/plain" "Building CXX object"
  expect "not on a terminal: no escape codes" lacks "$work/plain" $'\033'

  rm -rf "$tree/build"
  FAIL_BUILD=1 run_make "$work/failed" run
  expect "a failed build: its whole output" has "$work/failed" "error: failed on purpose"
  expect "a failed build: its first lines" has "$work/failed" "[  0%] Building CXX object first.cpp.o"
  expect "a failed build: where the log is" has "$work/failed" "The build failed (log: build/run-build.log)."
  expect "a failed build: the program does not run" lacks "$work/failed" "the program ran"

  if command -v script >/dev/null 2>&1; then
    rm -rf "$tree/build"
    (cd "$tree" && script -qfec "make run" /dev/null </dev/null >"$work/terminal" 2>&1)
    line=$'\r\033[K'"$heading"
    expect "on a terminal: configuring shown" has "$work/terminal" "$line configuring"
    expect "on a terminal: the program's percentage" has "$work/terminal" "$line cellvane 50%"
    expect "on a terminal: the back end's percentage" has "$work/terminal" "$line the back end 100%"
    expect "on a terminal: done, then the program" has "$work/terminal" "$line done"
    expect "on a terminal: the program runs" has "$work/terminal" "the program ran"
    expect "on a terminal: no build output" lacks "$work/terminal" "Building CXX object"
  else
    echo "not tried on a terminal: script (Debian: bsdutils) is not installed"
  fi
  ;;
windows)
  run_make "$work/windows" windows-test WINDOWS_DIR=bw
  prefix="WINEPREFIX=$tree/bw/wine-prefix"
  grep -E '^(wine|wineserver|ctest) ' "$CALLS" > "$work/wine-calls"
  expect "Wine is run" has "$work/wine-calls" "wine wineboot --init"
  expect "its server is ended in the build's own prefix" has "$work/wine-calls" "wineserver -k $prefix"
  expect "every Wine call and the tests use that prefix" \
    test "$(grep -vcF -- "$prefix" "$work/wine-calls")" = 0
  ;;
*)
  echo "unknown case $case" >&2
  exit 2
  ;;
esac

if [ "$failures" -gt 0 ]; then
  echo "--- calls:"
  cat "$CALLS"
  exit 1
fi
