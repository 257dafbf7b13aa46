# Zerval: set-up, build, run and test on Debian 12.
#   make run    installs what is missing, builds, starts the stand-alone app
#   make test   installs what is missing, builds, runs every test (starts Xvfb when DISPLAY is unset)

BUILD_DIR  ?= build
BUILD_TYPE ?= Debug
JOBS       ?= $(shell nproc)

PACKAGES := build-essential cmake ninja-build pkg-config ccache git \
            juce-modules-source juce-tools libjack-jackd2-dev libflac-dev libfftw3-dev \
            libgtest-dev libbenchmark-dev fonts-dejavu-core \
            python3 python3-pil python3-numpy \
            xvfb xauth x11-utils xdotool clang-format

# Plug-in hosting checks: sord_validate and the LV2 schemas it validates the LV2 description against.
PACKAGES += sordi lv2-dev

ARTEFACTS  := $(BUILD_DIR)/Zerval_artefacts/$(BUILD_TYPE)
SUDO       := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps configure build run test test-sanitizers bench install-plugins format clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed$$' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	    echo "Installing:" $$missing; \
	    $(SUDO) apt-get update -qq && \
	    DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
	    cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE); fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(ARTEFACTS)/Standalone/Zerval

test: build
	tools/with-display.sh ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, in build-sanitizers/.
# Leak reports come from JUCE's own detector; the system libraries' one-off allocations are not ours.
# Any undefined behaviour stops the test, except what tools/ubsan.supp lists in JUCE's sources.
test-sanitizers: deps
	cmake -S . -B $(BUILD_DIR)-sanitizers -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZERVAL_SANITIZERS=ON -DZERVAL_BUILD_BENCH=OFF
	cmake --build $(BUILD_DIR)-sanitizers -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=$(CURDIR)/tools/ubsan.supp \
	    tools/with-display.sh ctest --test-dir $(BUILD_DIR)-sanitizers --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BUILD_DIR)-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZERVAL_BUILD_TESTS=OFF
	cmake --build $(BUILD_DIR)-release -j $(JOBS) --target zerval_bench zerval_editor_bench zerval_preset_bench
	$(BUILD_DIR)-release/bench/zerval_bench
	tools/with-display.sh $(BUILD_DIR)-release/bench/zerval_editor_bench
	tools/with-display.sh $(BUILD_DIR)-release/bench/zerval_preset_bench

install-plugins: build
	mkdir -p $(HOME)/.lv2 $(HOME)/.vst3
	rm -rf $(HOME)/.lv2/Zerval.lv2 $(HOME)/.vst3/Zerval.vst3
	cp -r $(ARTEFACTS)/LV2/Zerval.lv2 $(HOME)/.lv2/
	cp -r $(ARTEFACTS)/VST3/Zerval.vst3 $(HOME)/.vst3/

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-release
