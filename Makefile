# The two commands: `make run` builds and starts the program (ARGS="..."
# hands it a command line), `make test` checks that no include runs up a
# layer (`make check-layers`, scripts/check-layers.sh), that every C++ file
# is formatted (`make check-format`) and that the documents' links hold
# (`make check-docs`), then builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, where a compiler warning fails the build (set
# in CMakeLists.txt with the sanitizers; `make run`'s build only warns), and
# runs every test, and after ctest's summary lists the skipped tests with
# their reasons (scripts/skipped-tests.sh).
# Both first install the Debian packages that are missing (`make deps`
# alone: directly as root, through sudo as anyone else), then build as the
# account that owns the checkout (scripts/as-owner.sh), so a `sudo make run`
# leaves nothing in build/ that the owner's own runs cannot write.
# `make bench` builds an optimised tree with the benchmarks and runs them:
# the physics library's speed, then the system calls of the player's files.
# `make fuzz` (needs clang) builds the fuzz targets and runs each for
# FUZZ_SECONDS, FUZZ_JOBS at a time; FUZZ_TARGETS picks some of them.
# `make format` formats the C++ files by .clang-format and `make check-format`
# lists those that differ (Debian's clang-format, installed with the rest).

JOBS ?= $(shell nproc)
RELEASE_DIR := build/release
TEST_DIR := build/asan
TEST_REPORT := $(TEST_DIR)/Testing/report.xml
RUN_DIR := $(RELEASE_DIR)/run
BENCH_DIR := build/bench
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
FUZZ_TARGETS ?=
# The steps that write in build/, and the format check (git answers only
# the checkout's owner), run as that owner.
AS_OWNER := bash scripts/as-owner.sh

.PHONY: run test bench fuzz deps build build-test check-layers check-format check-docs format clean

deps:
	@bash scripts/install-deps.sh

$(RELEASE_DIR)/build.ninja: | deps
	$(AS_OWNER) cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVYRE_TESTS=OFF

$(TEST_DIR)/build.ninja: | deps
	$(AS_OWNER) cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVYRE_SANITIZE=ON

build: deps $(RELEASE_DIR)/build.ninja
	$(AS_OWNER) cmake --build $(RELEASE_DIR) -j $(JOBS)

check-layers:
	@bash scripts/check-layers.sh

check-docs:
	@bash scripts/check-docs.sh

check-format: deps
	@$(AS_OWNER) bash scripts/check-format.sh

format: deps
	@$(AS_OWNER) bash scripts/check-format.sh --fix

build-test: deps check-layers check-format check-docs $(TEST_DIR)/build.ninja
	$(AS_OWNER) cmake --build $(TEST_DIR) -j $(JOBS)

# ctest names a skipped test but never shows its output, where the reason
# is: the list after the summary reads the reasons from ctest's JUnit report.
# The run's status stays ctest's. The last run's report goes first, so that
# a run stopped early lists nothing of it. ctest takes a relative path from
# the build tree, so the report's is given whole, and quoted: the checkout's
# path may hold a space.
test: build-test
	@$(AS_OWNER) rm -f $(TEST_REPORT)
	$(AS_OWNER) ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS) --timeout 300 \
	  --output-junit "$(CURDIR)/$(TEST_REPORT)"; \
	status=$$?; bash scripts/skipped-tests.sh $(TEST_REPORT); exit $$status

$(BENCH_DIR)/build.ninja: | deps
	$(AS_OWNER) cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVYRE_TESTS=OFF -DVYRE_BENCHMARKS=ON

bench: deps $(BENCH_DIR)/build.ninja
	$(AS_OWNER) cmake --build $(BENCH_DIR) -j $(JOBS) --target physics_bench players_files_bench
	$(AS_OWNER) $(BENCH_DIR)/physics/physics_bench
	$(AS_OWNER) $(BENCH_DIR)/platform/players_files_bench

$(FUZZ_DIR)/build.ninja: | deps
	$(AS_OWNER) cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" -DVYRE_TESTS=OFF -DVYRE_FUZZ=ON

fuzz: deps $(FUZZ_DIR)/build.ninja
	$(AS_OWNER) cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	$(AS_OWNER) bash scripts/fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZ_TARGETS)

# Words for the program's command line: make run ARGS="-dev".
ARGS ?=

run: build
	@bash scripts/run.sh $(RELEASE_DIR) $(ARGS)

# Root removes build/ whoever it belongs to (`sudo make clean` starts afresh
# after a root run of an older version); anyone else is told what they cannot.
clean:
	@if [ "$$(id -u)" -eq 0 ]; then rm -rf build; else $(AS_OWNER) rm -rf build; fi
