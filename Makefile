# make run   — install what is missing, build, start ra-zodo in this terminal
# make test  — install what is missing, build, run every test (plain and sanitized)
#              and a short libFuzzer run of every fuzz harness
# make fuzz  — longer libFuzzer runs: make fuzz [FUZZ_SECONDS=60] [FUZZ=harness]
# make bench — build the benchmarks in build-bench/ (installs the engines they compare with)
# make bench-peers — RA-ZODO beside nano, vim and JOE on a pseudo-terminal
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
ASAN_BUILD ?= build-asan
# A compiler cache, where the machine has one, makes rebuilds of several
# checkouts cheap.
LAUNCHER := $(if $(shell command -v ccache 2>/dev/null),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

.PHONY: run test deps build build-asan test-plain test-asan test-fuzz bench bench-peers fuzz clean

deps:
	@./scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LAUNCHER) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	@./$(BUILD)/ra-zodo $(ARGS)

test-plain: build
	cd $(BUILD) && ctest -j$(JOBS) --output-on-failure --timeout 300

# The sanitized build, which only make test uses (and CI through it), treats
# compiler warnings as errors; the plain build of make run shows them only, so
# that a newer compiler's new warning never stops a user.
build-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DRAZODO_SANITIZE=ON -DRAZODO_WERROR=ON $(LAUNCHER) >/dev/null
	@cmake --build $(ASAN_BUILD) -j$(JOBS)

test-asan: build-asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest -j$(JOBS) --output-on-failure --timeout 600

test: test-plain test-asan test-fuzz

bench:
	@./scripts/install-deps bench
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DRAZODO_BENCH=ON -DRAZODO_TESTS=OFF >/dev/null
	@cmake --build build-bench -j$(JOBS)

# RA-ZODO beside nano, vim and JOE in the same pseudo-terminal session: first
# screen, bytes per key, peak memory (README, "Tests and benchmarks").
ROUNDS ?= 10
bench-peers: build
	@./scripts/install-deps peers
	@python3 bench/peers/peers.py $(BUILD)/ra-zodo --rounds $(ROUNDS)

# The harnesses in fuzz/ as libFuzzer programs (clang with its runtime,
# packages clang and libclang-rt-dev), each run for FUZZ_SECONDS over its
# corpus. A fault found leaves its input in build-fuzz/fuzz-artifacts/.
FUZZ_SECONDS ?= 60
FUZZ_SHORT_SECONDS ?= 10
FUZZ_CXX ?= $(shell command -v clang++ || command -v clang++-14)
FUZZ_BUILD ?= build-fuzz
# Whether FUZZ_CXX links a libFuzzer program.
FUZZ_READY = [ -n "$(FUZZ_CXX)" ] && printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
	  | $(FUZZ_CXX) -x c++ -fsanitize=fuzzer,address,undefined -o /dev/null - 2>/dev/null

fuzz: deps
	@$(FUZZ_READY) || { echo "make fuzz needs clang with libFuzzer (apt-get install -y clang libclang-rt-dev)" >&2; exit 1; }
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DRAZODO_FUZZ=ON -DRAZODO_TESTS=OFF $(LAUNCHER) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzz_all
	@./scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ)

# The short run of make test. Without clang it is skipped with a note, except
# in CI (CI set), where it must run.
test-fuzz: deps
	@if $(FUZZ_READY); then \
	  $(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(FUZZ_SHORT_SECONDS); \
	elif [ -n "$$CI" ]; then \
	  echo "The short fuzz run needs clang with libFuzzer (apt-get install -y clang libclang-rt-dev)" >&2; exit 1; \
	else \
	  echo "Short fuzz run SKIPPED: no clang with libFuzzer (apt-get install -y clang libclang-rt-dev)"; \
	fi

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) build-bench
