# The whole set-up: `make run` builds and starts Cellvane, `make test` builds and runs every test.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all configure build test test-sanitize bench run clean windows windows-tests-build windows-test windows-zip

# The builds that cmake runs inside this make would otherwise name every folder they enter.
MAKEFLAGS += --no-print-directory

all: build

# Configures whenever the build folder lacks its generated build files: a first configure that
# failed (a package missing) leaves a cache behind but no Makefile, and must run again once the
# package is installed.
CONFIGURED = test -f $(BUILD_DIR)/Makefile || test -f $(BUILD_DIR)/build.ninja

configure:
	@$(CONFIGURED) || cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Ends by naming each skipped test with its reason; the status is ctest's own.
test: build
	@status=0; (cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)) || status=$$?; \
	  bash tests/skipped_tests.sh $(BUILD_DIR); exit $$status

# The same tests in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize:
	cmake -S . -B build-sanitize -DCELLVANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build build-sanitize -j $(JOBS)
	@status=0; (cd build-sanitize && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)) \
	  || status=$$?; bash tests/skipped_tests.sh build-sanitize; exit $$status

# Timings of the real program with the real back end, headless (a benchmark, not a test).
bench: build
	bash tests/backend/bench.sh $(BUILD_DIR)

# The program runs in run/, beside a copy of the back end; run/spreadsheets/ survives rebuilds.
# Only the program and the back end are built, quietly: on a terminal one line shows how far
# the build has come, and the build's output is shown only when it fails.
run:
	@sh cmake/build_quietly.sh $(BUILD_DIR) $(JOBS) "$(CMAKE_FLAGS)" cellvane=cellvane "pym_jar=the back end"
	@mkdir -p run/spreadsheets
	@cp $(BUILD_DIR)/cellvane $(BUILD_DIR)/pym.jar run/
	@cd run && ./cellvane

# Windows: a cross build with MinGW-w64 into build-windows/ (cellvane.exe, statically linked),
# its tests run under Wine, and the zip a Windows user unpacks (with pym.jar from the native
# build, which is the same on every system).
WINDOWS_DIR ?= build-windows
WINDOWS_CMAKE = cmake -S . -B $(WINDOWS_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release
# Wine without a display (a message box would wait for a click), without its diagnostics, and
# with a prefix of the build's own: ending its server at the end ends no other Wine program.
WINE_ENV = env -u DISPLAY WINEDEBUG=-all WINEPREFIX=$(abspath $(WINDOWS_DIR))/wine-prefix

windows:
	$(WINDOWS_CMAKE)
	cmake --build $(WINDOWS_DIR) -j $(JOBS) --target cellvane

windows-tests-build:
	$(WINDOWS_CMAKE) -DCELLVANE_WINDOWS_TESTS=ON
	cmake --build $(WINDOWS_DIR) -j $(JOBS)

# Wine's server is started first, apart from ctest's pipes: one it started itself would hold
# them open, and every test would wait for it to end. The first start also makes the prefix.
windows-test: windows-tests-build
	$(WINE_ENV) wineserver -p </dev/null >/dev/null 2>&1 || true
	$(WINE_ENV) wine wineboot --init </dev/null >/dev/null 2>&1 || true
	cd $(WINDOWS_DIR) && $(WINE_ENV) ctest --output-on-failure -j $(JOBS); status=$$?; \
	  $(WINE_ENV) wineserver -k >/dev/null 2>&1; exit $$status

windows-zip: windows build
	rm -rf $(WINDOWS_DIR)/zip $(WINDOWS_DIR)/cellvane-windows.zip
	mkdir -p $(WINDOWS_DIR)/zip/cellvane/spreadsheets
	cp $(WINDOWS_DIR)/cellvane.exe $(BUILD_DIR)/pym.jar $(WINDOWS_DIR)/zip/cellvane/
	sed 's/$$/\r/' packaging/README-windows.txt > $(WINDOWS_DIR)/zip/cellvane/README-windows.txt
	cd $(WINDOWS_DIR)/zip && zip -q -r ../cellvane-windows.zip cellvane
	@echo "$(WINDOWS_DIR)/cellvane-windows.zip"

clean:
	rm -rf $(BUILD_DIR)
