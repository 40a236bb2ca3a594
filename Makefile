# The whole set-up: `make run` builds and starts Cellvane, `make test` builds and runs every test.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build test test-sanitize bench run clean

all: build

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

build: $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The same tests in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize:
	cmake -S . -B build-sanitize -DCELLVANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

# Timings of the real program with the real back end, headless (a benchmark, not a test).
bench: build
	bash tests/backend/bench.sh $(BUILD_DIR)

# The program runs in run/, beside a copy of the back end; run/spreadsheets/ survives rebuilds.
run: build
	@if [ ! -x $(BUILD_DIR)/cellvane ] || [ ! -f $(BUILD_DIR)/pym.jar ]; then \
	  echo "The program is not built yet: $(BUILD_DIR)/cellvane and $(BUILD_DIR)/pym.jar are needed."; exit 1; fi
	mkdir -p run/spreadsheets
	cp $(BUILD_DIR)/cellvane $(BUILD_DIR)/pym.jar run/
	cd run && ./cellvane

clean:
	rm -rf $(BUILD_DIR)
