# The two commands: `make demo` runs the simulated handheld, `make test` runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all setup build demo test check-win32 test-asan test-tsan fuzz bench format clean

all: build

setup:
	@tools/setup.sh

$(BUILD)/build.ninja: | setup
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	$(BUILD)/tools/handheld demo

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The product compiles for real 32-bit Windows too: the cross compiler's own headers and the
# shim of device-only names, no simulator header.
check-win32: setup
	JOBS=$(JOBS) tools/win32/check.sh

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DWANDERPAD_SANITIZE=ON -DWANDERPAD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug"

# The threaded paths under ThreadSanitizer.
test-tsan:
	$(MAKE) build BUILD=build-tsan CMAKE_FLAGS="-DWANDERPAD_TSAN=ON -DWANDERPAD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug"
	ctest --test-dir build-tsan --output-on-failure -j $(JOBS) -L 'kernel|link|bluetooth|gwes|gdi|controlpanel|shell|ui|controls|live'

# The fuzz harnesses built with clang and libFuzzer in their own folder, each run for
# FUZZ_SECONDS (four at a time); `make test` only replays their kept inputs.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 4
fuzz: setup
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DWANDERPAD_FUZZ=ON -DWANDERPAD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz-all
	tests/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS)

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b; done

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-asan build-tsan build-fuzz
