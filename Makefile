# make run   — install what is missing, build, start ra-zodo in this terminal
# make test  — install what is missing, build, run every test (plain and sanitized)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
ASAN_BUILD ?= build-asan
# A compiler cache, where the machine has one, makes rebuilds of several
# checkouts cheap.
LAUNCHER := $(if $(shell command -v ccache 2>/dev/null),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

.PHONY: run test deps build build-asan test-plain test-asan bench fuzz clean

deps:
	@./scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LAUNCHER) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	@./$(BUILD)/ra-zodo $(ARGS)

test-plain: build
	cd $(BUILD) && ctest -j$(JOBS) --output-on-failure --timeout 300

build-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DRAZODO_SANITIZE=ON $(LAUNCHER) >/dev/null
	@cmake --build $(ASAN_BUILD) -j$(JOBS)

test-asan: build-asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest -j$(JOBS) --output-on-failure --timeout 600

test: test-plain test-asan

bench: deps
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DRAZODO_BENCH=ON -DRAZODO_TESTS=OFF >/dev/null
	@cmake --build build-bench -j$(JOBS)

# make fuzz [FUZZ_SECONDS=60] [FUZZ=harness] — libFuzzer runs of the harnesses in fuzz/
FUZZ_SECONDS ?= 60
FUZZ_CXX ?= $(shell command -v clang++-14 || command -v clang++)
fuzz: deps
	@test -n "$(FUZZ_CXX)" || { echo "make fuzz needs clang (apt-get install -y clang)" >&2; exit 1; }
	@cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DRAZODO_FUZZ=ON -DRAZODO_TESTS=OFF $(LAUNCHER) >/dev/null
	@cmake --build build-fuzz -j$(JOBS)
	@./scripts/run-fuzz build-fuzz $(FUZZ_SECONDS) $(FUZZ)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-bench build-fuzz
