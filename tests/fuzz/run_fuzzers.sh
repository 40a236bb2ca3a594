#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer in a build folder of their own and runs each
# for a bounded time. Exits non-zero when a target crashes, hangs past the per-input limit, or
# a sanitizer reports. Failing inputs are kept in $FUZZ_BUILD_DIR/artifacts/; to keep one as a
# regression case, copy it into tests/fuzz/corpus/<target>/ (the corpus replay tests run it).
#
#   FUZZ_SECONDS     run time of each target (default 45)
#   FUZZ_BUILD_DIR   build folder (default build-fuzz)
#   FUZZ_TARGETS     targets to run (default: every target that was built)
set -uo pipefail
cd "$(dirname "$0")/../.."

seconds=${FUZZ_SECONDS:-45}
build=${FUZZ_BUILD_DIR:-build-fuzz}
all_targets=()
for f in tests/fuzz/*_fuzz.cpp; do
  n=${f##*/}
  all_targets+=("${n%_fuzz.cpp}")
done
read -r -a targets <<<"${FUZZ_TARGETS:-${all_targets[*]}}"
jobs=$(nproc 2>/dev/null || echo 2)

cxx=${CXX_FUZZ:-}
if [ -z "$cxx" ]; then
  for c in clang++-14 clang++; do
    if command -v "$c" >/dev/null 2>&1; then cxx=$c; break; fi
  done
fi
if [ -z "$cxx" ]; then
  echo "run_fuzzers: no clang++ found (install clang-14 and libclang-rt-14-dev)" >&2
  exit 1
fi

cxx=$(command -v "$cxx")
# A cache made with another compiler would be reset by cmake, losing the options below.
mkdir -p "$build"
if [ -f "$build/CMakeCache.txt" ] &&
   ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$cxx" "$build/CMakeCache.txt"; then
  rm -f "$build/CMakeCache.txt"
fi

# Every library is instrumented for coverage (fuzzer-no-link) and built with AddressSanitizer
# and UndefinedBehaviorSanitizer; only the fuzz executables link libFuzzer itself.
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCELLVANE_SANITIZE=ON -DCELLVANE_FUZZ=ON -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  >"$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; exit 1; }
build_targets=()
for t in "${targets[@]}"; do build_targets+=("fuzz_$t"); done
cmake --build "$build" -j "$jobs" --target "${build_targets[@]}" || exit 1

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=()
for t in "${targets[@]}"; do
  exe="$build/tests/fuzz/fuzz_$t"
  work="$build/corpus/$t"
  artifacts="$build/artifacts"
  mkdir -p "$work" "$artifacts"
  echo "== fuzzing $t for ${seconds}s"
  # New inputs go to the work corpus (the first folder); the committed seeds stay as they are.
  "$exe" -timeout=5 -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
    -dict="tests/fuzz/$t.dict" -artifact_prefix="$artifacts/$t-" \
    "$work" "tests/fuzz/corpus/$t" >"$build/$t.log" 2>&1
  status=$?
  grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "$build/$t.log"
  if [ $status -ne 0 ]; then
    echo "== $t FAILED (status $status); log: $build/$t.log" >&2
    grep -E -A30 'ERROR|FINDING|SUMMARY|==[0-9]+==' "$build/$t.log" | head -60 >&2
    ls "$artifacts"/"$t"-* 2>/dev/null >&2
    failed+=("$t")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "run_fuzzers: failures in ${failed[*]}" >&2
  exit 1
fi
echo "run_fuzzers: ${targets[*]}: no findings"
