# Thin wrapper around CMake so that nobody needs to know CMake to build,
# test or run worldsim.  `make help` lists the targets.

BUILD      ?= build
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
# No "Entering directory" lines from the builds run by the targets.
MAKEFLAGS  += --no-print-directory
EXAMPLE    ?= examples/baseline
RUN_DIR    ?= run
BENCH_REPETITIONS ?= 7
CMAKE_ARGS ?=
# Google Benchmark's header, whose absence `make bench` reports.
BENCHMARK_HEADER ?= /usr/include/benchmark/benchmark.h

# Robustness checks: the sanitizer build, the fuzzer of the input readers and
# the perturbation stress run each have a build directory of their own.
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD     ?= build-fuzz
STRESS_BUILD   ?= build-stress
LTO_BUILD      ?= build-lto
FUZZ_CXX       ?= clang++
FUZZ_SECONDS   ?= 60
STRESS_COPIES  ?= 300
STRESS_SEED    ?= 1
STRESS_LIMIT   ?= 10
STRESS_LOW     ?= 0.5
STRESS_HIGH    ?= 2
# The world the stress copies start from; the fuzz seeds are made from it
# and from the reference world of the tests.
WORLD          ?= $(EXAMPLE)
REFERENCE      := tests/data/reference

.PHONY: all worldsim explore python notebooks inputs-doc test run bench side-by-side interval-coverage plots expected variables-doc check-sanitize check-lto check-faults check-slurm fuzz fuzz-tools stress clean help tools

all: worldsim

help:
	@echo "make            build the program (build/worldsim)"
	@echo "make test       build and run every test"
	@echo "make explore    serve the example world in the browser (build/worldsim-explore; docs/explorer.md)"
	@echo "make python     build the Python package worldsim in $(BUILD)/python (docs/python.md)"
	@echo "make run        run the example world in ./$(RUN_DIR)/"
	@echo "make notebooks  run every notebook of examples/ from top to bottom into $(BUILD)/notebooks/NAME.html, outputs included"
	@echo "make inputs-doc regenerate docs/inputs.md from the input table"
	@echo "make bench      build and run the benchmarks (one investment plan; CPU time, peak memory and exp/log calls of a whole run, with and without --data; the instructions of a run as the program and through the run library; the analysis of a 10,000-run ensemble and the given-data measures of 10^5 and 10^6 runs; collect, resume and analyse of 10^5 and 10^6 runs (time, peak memory); a 2000-run ensemble of the example world on 1, 2, 4, 8 and all cores: runs per second and CPU per run against the model's own; a run from Python against the run library, and run_many on 1, 4, 8 and all cores)"
	@echo "make side-by-side  the analysis of test functions beside a numpy implementation of the same estimators: values and times (docs/sensitivity.md)"
	@echo "make interval-coverage  how often the intervals of S1, ST, S2 and mu* hold the exact values, over 200 seeded designs of each case (a few minutes)"
	@echo "make plots      run the example world and write its CSV files and charts"
	@echo "make variables-doc  rewrite docs/variables.md from the variable dictionary"
	@echo "make expected   rewrite the kept output of the example world (after an intended model change)"
	@echo "make check-sanitize  run the tests under AddressSanitizer and UBSan"
	@echo "make check-slurm     run an ensemble as a Slurm job array on a one-node cluster it starts (as root)"
	@echo "make check-lto  run the end-to-end tests built with link-time optimisation"
	@echo "make check-faults  fail every open, write and close of a run, and of an ensemble's own files, in turn (strace)"
	@echo "make fuzz       fuzz the input readers for FUZZ_SECONDS (default 60) seconds"
	@echo "make stress     run $(STRESS_COPIES) randomly scaled copies of the example world"
	@echo "make clean      remove build directories and ./$(RUN_DIR)/"

# Stops early, naming the Debian package, when a tool is missing:
# `check || $(call missing,NAME,PACKAGE)`.
missing = { echo "$(1) is missing: install the Debian package '$(2)' (sudo apt-get install $(2))"; exit 1; }

tools:
	@command -v cmake >/dev/null 2>&1 || $(call missing,cmake,cmake)
	@command -v c++ >/dev/null 2>&1 || command -v g++ >/dev/null 2>&1 || $(call missing,a C++ compiler,g++)
	@[ -f /usr/include/CLI/CLI.hpp ] || $(call missing,CLI11,libcli11-dev)

$(BUILD)/CMakeCache.txt: | tools
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS) >/dev/null || { echo "configuration failed: see the message above"; exit 1; }

worldsim: tools $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) --target worldsim -j $(JOBS)

# With the ensembles under runs/ (where docs/ensembles.md puts them), when there is such a folder.
explore: tools $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) --target worldsim-explore -j $(JOBS)
	@$(BUILD)/worldsim-explore --in $(EXAMPLE) $(if $(wildcard runs),--ensembles runs)

python: tools $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) --target python -j $(JOBS)
	@echo "The package worldsim is in $(BUILD)/python: PYTHONPATH=$(BUILD)/python /usr/bin/python3 (docs/python.md)"

notebooks: python
	@/usr/bin/python3 -c 'import nbconvert' 2>/dev/null || $(call missing,nbconvert,python3-nbconvert)
	@PYTHONPATH=$(abspath $(BUILD))/python /usr/bin/python3 tools/notebooksToHtml.py $(BUILD)/notebooks examples/*.ipynb

inputs-doc: tools $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) --target inputs-doc -j $(JOBS)

# The tests make their scratch directories in TMPDIR: under the build,
# emptied before each run of the tests and removed after one that passes
# (kept after a failure, to look into), so that no run leaves files in /tmp.
test: tools $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS)
	@rm -rf $(BUILD)/scratch && mkdir -p $(BUILD)/scratch
	@cd $(BUILD) && TMPDIR=$$PWD/scratch ctest --output-on-failure -j $(JOBS) && rm -rf scratch

run: tools $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) --target worldsim worldsim-report -j $(JOBS)
	@rm -rf $(RUN_DIR) && mkdir -p $(RUN_DIR)
	@cp $(EXAMPLE)/input.txt $(EXAMPLE)/inpop.txt $(RUN_DIR)/
	@cd $(RUN_DIR) && ../$(BUILD)/worldsim --data --ages five-year > console.txt; status=$$?; \
	  ../$(BUILD)/worldsim-report summary . 2>&1; \
	  if [ $$status -eq 0 ]; then echo "Exit status 0. The reports are in $(RUN_DIR)/ (console output in $(RUN_DIR)/console.txt)."; \
	  else echo "Exit status $$status: the run stopped; the reports written so far are in $(RUN_DIR)/."; exit $$status; fi

bench: tools $(BUILD)/CMakeCache.txt
	@[ -f $(BENCHMARK_HEADER) ] || $(call missing,Google Benchmark,libbenchmark-dev)
	@# Installed after the build was configured: configure again to find it.
	@! grep -qs '^benchmark_DIR:PATH=.*NOTFOUND' $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) >/dev/null
	@cmake --build $(BUILD) --target bench_allocation bench_run bench_calls bench_library_run bench_evaluator_run bench_analyse bench_ensemble worldsim -j $(JOBS)
	@! grep -qs '^WORLDSIM_PYTHON:BOOL=ON' $(BUILD)/CMakeCache.txt || cmake --build $(BUILD) --target bench_collected python -j $(JOBS)
	@$(BUILD)/bench/bench_allocation
	@$(BUILD)/bench/bench_run --benchmark_repetitions=$(BENCH_REPETITIONS) --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
	@$(BUILD)/bench/bench_calls
	@tools/benchInstructions.sh $(BUILD)
	@$(BUILD)/bench/bench_analyse
	@/usr/bin/python3 bench/scaleBenchmark.py $(BUILD)
	@$(BUILD)/bench/bench_ensemble
	@! grep -qs '^WORLDSIM_PYTHON:BOOL=ON' $(BUILD)/CMakeCache.txt || PYTHONPATH=$(BUILD)/python $$(sed -n 's/^Python3_EXECUTABLE:FILEPATH=//p' $(BUILD)/CMakeCache.txt) bench/pythonBenchmark.py $(BUILD) $(BENCH_REPETITIONS)

# Both compute the test functions' outcomes with numpy (Debian python3-numpy).
side-by-side: tools $(BUILD)/CMakeCache.txt
	@[ -f $(BENCHMARK_HEADER) ] || $(call missing,Google Benchmark,libbenchmark-dev)
	@cmake --build $(BUILD) --target worldsim-ensemble bench_estimator_times -j $(JOBS)
	@/usr/bin/python3 bench/sideBySide.py $(BUILD)

interval-coverage: tools $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) --target worldsim-ensemble -j $(JOBS)
	@/usr/bin/python3 bench/intervalCoverage.py $(BUILD) --designs 200 --jobs $(JOBS)

plots: run
	@command -v gnuplot >/dev/null 2>&1 || $(call missing,gnuplot,gnuplot-nox)
	@$(BUILD)/worldsim-report csv $(RUN_DIR)
	@$(BUILD)/worldsim-report plot $(RUN_DIR)

variables-doc: tools $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) --target worldsim-variables -j $(JOBS)
	@$(BUILD)/worldsim-variables docs/variables.md

expected: worldsim
	@WORLDSIM=$(BUILD)/worldsim tools/regenerateExpected.sh

# The ensemble's Slurm path on a real one-node cluster, started and stopped
# by the script (root, Debian packages slurm-wlm and munge).
check-slurm: tools $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) --target worldsim worldsim-ensemble -j $(JOBS)
	@tools/checkSlurm.sh $(BUILD)

# Every sanitizer finding stops the program (no recovery), so that a test
# whose code trips UBSan fails instead of only printing a line. The run's
# own SIGFPE handler stays the only one: AddressSanitizer's would turn a
# SIGFPE that a process sent into an exit 1 instead of its default action.
check-sanitize: tools
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWORLDSIM_SANITIZE=ON \
	  -DCMAKE_CXX_FLAGS=-fno-sanitize-recover=all >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@rm -rf $(SANITIZE_BUILD)/scratch && mkdir -p $(SANITIZE_BUILD)/scratch
	@cd $(SANITIZE_BUILD) && TMPDIR=$$PWD/scratch ASAN_OPTIONS=detect_leaks=1:handle_sigfpe=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) && rm -rf scratch

# Link-time optimisation inlines across files; the reports and the error
# stops (with the routine and country they name) must come out the same.
check-lto: tools
	@cmake -S . -B $(LTO_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON \
	  -DWORLDSIM_BENCHMARKS=OFF >/dev/null
	@cmake --build $(LTO_BUILD) --target worldsim run_tests -j $(JOBS)
	@rm -rf $(LTO_BUILD)/scratch && mkdir -p $(LTO_BUILD)/scratch
	@TMPDIR=$(abspath $(LTO_BUILD))/scratch $(LTO_BUILD)/run_tests --gtest_brief=1 && rm -rf $(LTO_BUILD)/scratch

# Every open, write, fsync and close a run of the example world makes on its
# files, failed in turn by strace with ENOSPC, EIO and EACCES; then every
# open, write, fsync, close and rename the ensemble runner makes on its own
# files, each of which must end in an error or, after --resume, in the
# results of an ensemble without faults.
check-faults: tools $(BUILD)/CMakeCache.txt
	@command -v strace >/dev/null 2>&1 || $(call missing,strace,strace)
	@command -v python3 >/dev/null 2>&1 || $(call missing,python3,python3)
	@cmake --build $(BUILD) --target worldsim worldsim-ensemble -j $(JOBS)
	@python3 tools/faultInjection.py --program $(BUILD)/worldsim --world $(EXAMPLE) \
	  --expected tests/data/baseline/expected --jobs $(JOBS) --workdir $(BUILD)/faults
	@python3 tools/ensembleFaultInjection.py --program $(BUILD)/worldsim --ensemble $(BUILD)/worldsim-ensemble \
	  --world $(EXAMPLE) --jobs $(JOBS) --workdir $(BUILD)/ensemble-faults

# The fuzzer is built by clang straight from the readers' sources.
FUZZ_FLAGS := -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -ffp-contract=off -fno-fast-math -ftrapping-math -Wall -Wextra -Wpedantic -Wshadow -Isrc

fuzz-tools:
	@command -v $(FUZZ_CXX) >/dev/null 2>&1 || { echo "clang++ is missing: install the Debian packages 'clang' and 'libclang-rt-14-dev' (sudo apt-get install clang libclang-rt-14-dev)"; exit 1; }

$(FUZZ_BUILD)/readersFuzzer: fuzz/readersFuzzer.cpp $(wildcard src/model/*.cpp src/model/*.h) | fuzz-tools
	@mkdir -p $(FUZZ_BUILD)
	@$(FUZZ_CXX) $(FUZZ_FLAGS) fuzz/readersFuzzer.cpp $(wildcard src/model/*.cpp) -o $@ \
	  || { echo "the fuzzer does not build: clang's fuzzer runtime may be missing (sudo apt-get install libclang-rt-14-dev)"; exit 1; }

# Seeds: each world as one fuzz input, input.txt, a NUL byte, inpop.txt.
# New inputs the fuzzer finds collect in $(FUZZ_BUILD)/corpus, a crashing one
# is saved in $(FUZZ_BUILD) as crash-* (rerun it: $(FUZZ_BUILD)/readersFuzzer FILE).
fuzz: $(FUZZ_BUILD)/readersFuzzer
	@mkdir -p $(FUZZ_BUILD)/seeds $(FUZZ_BUILD)/corpus
	@for w in $(sort $(WORLD) $(REFERENCE)); do \
	  { cat $$w/input.txt; printf '\0'; cat $$w/inpop.txt; } > $(FUZZ_BUILD)/seeds/$$(basename $$w); done
	@echo "fuzzing the input readers for $(FUZZ_SECONDS) s (seeds from $(sort $(WORLD) $(REFERENCE)))"
	@$(FUZZ_BUILD)/readersFuzzer -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	  -dict=fuzz/readers.dict -artifact_prefix=$(FUZZ_BUILD)/ $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/seeds \
	  > $(FUZZ_BUILD)/fuzz.log 2>&1; status=$$?; \
	  grep -E '^INFO: Loaded' $(FUZZ_BUILD)/fuzz.log; grep -E '^#[0-9]+' $(FUZZ_BUILD)/fuzz.log | tail -n 1; \
	  grep '^stat::' $(FUZZ_BUILD)/fuzz.log; \
	  if [ $$status -ne 0 ]; then grep -v -E '^#[0-9]+' $(FUZZ_BUILD)/fuzz.log | tail -n 60; \
	    echo "fuzz: FAILED (exit $$status; the whole log is $(FUZZ_BUILD)/fuzz.log)"; exit 1; fi; \
	  echo "fuzz: passed (log in $(FUZZ_BUILD)/fuzz.log)"

stress: tools
	@command -v python3 >/dev/null 2>&1 || $(call missing,python3,python3)
	@cmake -S . -B $(STRESS_BUILD) -DCMAKE_BUILD_TYPE=Release -DWORLDSIM_TESTS=OFF >/dev/null
	@cmake --build $(STRESS_BUILD) --target worldsim -j $(JOBS)
	@python3 tools/stress.py --program $(STRESS_BUILD)/worldsim --world $(WORLD) \
	  --copies $(STRESS_COPIES) --seed $(STRESS_SEED) --time-limit $(STRESS_LIMIT) \
	  --low $(STRESS_LOW) --high $(STRESS_HIGH) \
	  --jobs $(JOBS) --workdir $(STRESS_BUILD)/copies

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(LTO_BUILD) $(FUZZ_BUILD) $(STRESS_BUILD) $(RUN_DIR)
