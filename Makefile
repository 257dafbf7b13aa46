# Zerval: set-up, build, run and test on Debian 12.
#   make run    installs what is missing, builds a Release copy, starts the stand-alone app
#   make test   installs what is missing, builds, runs every test (starts Xvfb when DISPLAY is unset)
#   make install / uninstall / deb   see "Release build, installation and the Debian package" below

BUILD_DIR  ?= build
BUILD_TYPE ?= Debug
JOBS       ?= $(shell nproc)

PACKAGES := build-essential cmake ninja-build pkg-config ccache git \
            juce-modules-source juce-tools libjack-jackd2-dev libflac-dev libfftw3-dev \
            libgtest-dev libbenchmark-dev fonts-dejavu-core \
            python3 python3-pil python3-numpy \
            xvfb xauth x11-utils xdotool clang-format
# make fuzz: clang's libFuzzer and its sanitizer runtime
PACKAGES += clang libclang-rt-14-dev

# Plug-in hosting checks: sord_validate and the LV2 schemas it validates the LV2 description against.
PACKAGES += sordi lv2-dev
# The plug-ins checked in Ardour, through its headless session tool ardour7-lua (and its VST3 scanner).
PACKAGES += ardour

ARTEFACTS  := $(BUILD_DIR)/Zerval_artefacts/$(BUILD_TYPE)
SUDO       := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps deps-arm64 configure build test test-sanitizers test-threads test-arm64 fuzz-build fuzz-corpus fuzz bench format clean

all: build

# Installs those of the packages given that are missing.
define install_missing
	@missing=$$(for p in $(1); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed$$' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	    echo "Installing:" $$missing; \
	    $(SUDO) apt-get update -qq && \
	    DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi
endef

deps:
	$(call install_missing,$(PACKAGES))

# The benchmarks are built by make bench, in its Release folder, not in the test build.
configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
	    cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DZERVAL_BUILD_BENCH=OFF; fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	tools/with-display.sh ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The sanitizer builds keep line tables only: their reports still name file and line, and the
# compiler writes far less debug information.
VARIANT_DEBUG_INFO := -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, in build-sanitizers/.
# Leak reports come from JUCE's own detector; the system libraries' one-off allocations are not ours.
# Any undefined behaviour stops the test, except what tools/ubsan.supp lists in JUCE's sources.
test-sanitizers: deps
	cmake -S . -B $(BUILD_DIR)-sanitizers -G Ninja -DCMAKE_BUILD_TYPE=Debug $(VARIANT_DEBUG_INFO) -DZERVAL_SANITIZERS=ON -DZERVAL_BUILD_BENCH=OFF
	cmake --build $(BUILD_DIR)-sanitizers -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=$(CURDIR)/tools/ubsan.supp \
	    tools/with-display.sh ctest --test-dir $(BUILD_DIR)-sanitizers --output-on-failure -j $(JOBS)

# ThreadSanitizer over the program whose tests change parameters and states on one thread while
# another runs the audio; only that program is built, in build-tsan/.
test-threads: deps
	cmake -S . -B $(BUILD_DIR)-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug $(VARIANT_DEBUG_INFO) -DZERVAL_THREAD_SANITIZER=ON -DZERVAL_BUILD_BENCH=OFF
	cmake --build $(BUILD_DIR)-tsan -j $(JOBS) --target zerval_thread_tests
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 $(BUILD_DIR)-tsan/tests/zerval_thread_tests \
	    > $(BUILD_DIR)-tsan/thread-tests.log 2>&1; status=$$?; cat $(BUILD_DIR)-tsan/thread-tests.log; \
	    if grep -q -e 'JUCE Assertion failure' -e 'Leaked objects detected' $(BUILD_DIR)-tsan/thread-tests.log; then exit 1; fi; \
	    exit $$status

# The engine library (no JUCE) and its tests for 64-bit ARM, in build-arm64/: Debian's cross
# compiler, FFTW and GoogleTest for arm64 from multi-arch, the tests run under qemu-user.
ARM64_PACKAGES := g++-aarch64-linux-gnu qemu-user libfftw3-dev:arm64 libgtest-dev:arm64

deps-arm64:
	@dpkg --print-foreign-architectures | grep -qx arm64 || $(SUDO) dpkg --add-architecture arm64
	$(call install_missing,cmake ninja-build pkg-config ccache $(ARM64_PACKAGES))

test-arm64: deps-arm64
	cmake -S . -B $(BUILD_DIR)-arm64 -G Ninja -DCMAKE_BUILD_TYPE=Release -DZERVAL_DSP_ONLY=ON \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
	cmake --build $(BUILD_DIR)-arm64 -j $(JOBS)
	ctest --test-dir $(BUILD_DIR)-arm64 --output-on-failure -j $(JOBS)

# libFuzzer targets for stored states and presets, for the stand-alone app's settings file and for
# the renderer's audio input, built by clang with AddressSanitizer in build-fuzz/ (only the fuzzers
# and what they link).
# fuzz-corpus runs every input of the seed corpus in tests/fuzz/corpus once (inputs that once
# crashed stay there, so a regression fails it); fuzz then explores for FUZZ_SECONDS per target,
# and what it finds lands in build-fuzz/.
FUZZ_SECONDS ?= 60
FUZZERS      := state settings audio lv2state
# the factory preset installer in a preset folder that others can write into
FUZZERS      += factory
FUZZ_RUN      = ASAN_OPTIONS=detect_leaks=0 $(BUILD_DIR)-fuzz/tests/fuzz/zerval_$${f}_fuzzer \
                -timeout=10 -rss_limit_mb=2048

fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_DIR)-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
	    -DZERVAL_FUZZ=ON -DZERVAL_BUILD_TESTS=OFF -DZERVAL_BUILD_BENCH=OFF
	ASAN_OPTIONS=detect_leaks=0 cmake --build $(BUILD_DIR)-fuzz -j $(JOBS) --target $(FUZZERS:%=zerval_%_fuzzer)

fuzz-corpus: fuzz-build
	for f in $(FUZZERS); do \
	    $(FUZZ_RUN) tests/fuzz/corpus/$$f/* || exit 1; \
	done

fuzz: fuzz-corpus
	for f in $(FUZZERS); do \
	    mkdir -p $(BUILD_DIR)-fuzz/corpus-$$f && \
	    $(FUZZ_RUN) -max_total_time=$(FUZZ_SECONDS) -max_len=65536 -print_final_stats=1 \
	        -dict=tests/fuzz/$$f.dict -artifact_prefix=$(BUILD_DIR)-fuzz/$$f- \
	        $(BUILD_DIR)-fuzz/corpus-$$f tests/fuzz/corpus/$$f || exit 1; \
	done

bench: deps
	cmake -S . -B $(BUILD_DIR)-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZERVAL_BUILD_TESTS=OFF
	cmake --build $(BUILD_DIR)-release -j $(JOBS) --target zerval_bench zerval_editor_bench zerval_preset_bench
	$(BUILD_DIR)-release/bench/zerval_bench
	tools/with-display.sh $(BUILD_DIR)-release/bench/zerval_editor_bench
	tools/with-display.sh $(BUILD_DIR)-release/bench/zerval_preset_bench

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-release $(BUILD_DIR)-sanitizers $(BUILD_DIR)-tsan $(BUILD_DIR)-fuzz $(BUILD_DIR)-arm64

# ---- Release build, installation and the Debian package ----------------------------------------
# make run                    builds the Release programs in build-release/ and starts the app
# make install [PREFIX=...]   installs the Release build: bin/zerval, bin/zerval-render, the menu
#                             entry and icons under PREFIX (default ~/.local); the plug-ins go to
#                             ~/.lv2 and ~/.vst3 for a prefix in the home folder, else to
#                             PREFIX/lib/lv2 and PREFIX/lib/vst3 (sudo is used when needed)
# make install-plugins        installs only the Release plug-ins, the same way
# make uninstall [PREFIX=...] removes what make install put under that prefix
# make deb                    builds zerval_<version>_amd64.deb (installs into /usr) in build-release/
PACKAGES += desktop-file-utils
PACKAGES += dpkg-dev

RELEASE_DIR     ?= $(BUILD_DIR)-release
PREFIX          ?= $(HOME)/.local
RELEASE_TARGETS := Zerval_Standalone Zerval_LV2 Zerval_VST3 zerval-render

.PHONY: release run install install-plugins uninstall deb

release: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZERVAL_BUILD_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target $(RELEASE_TARGETS)

run: release
	$(RELEASE_DIR)/Zerval_artefacts/Release/Standalone/Zerval

install: release
	packaging/install.sh install $(RELEASE_DIR) "$(PREFIX)"

install-plugins: release
	packaging/install.sh install $(RELEASE_DIR) "$(PREFIX)" plugins

uninstall:
	packaging/install.sh uninstall "$(PREFIX)"

deb: release
	cd $(RELEASE_DIR) && cpack -G DEB
	dpkg-deb -c $(RELEASE_DIR)/zerval_*.deb
