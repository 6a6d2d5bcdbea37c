# Thin wrapper around CMake so that nobody needs to know CMake to build,
# test or run worldsim.  `make help` lists the targets.

BUILD      ?= build
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
EXAMPLE    ?= examples/baseline
RUN_DIR    ?= run
CMAKE_ARGS ?=

.PHONY: all worldsim test run bench check-sanitize clean help tools

all: worldsim

help:
	@echo "make            build the program (build/worldsim)"
	@echo "make test       build and run every test"
	@echo "make run        run the example world in ./$(RUN_DIR)/"
	@echo "make bench      build and run the benchmarks"
	@echo "make check-sanitize  run the tests under AddressSanitizer and UBSan"
	@echo "make clean      remove build directories and ./$(RUN_DIR)/"

# Stops early, naming the Debian package, when a tool is missing.
tools:
	@command -v cmake >/dev/null 2>&1 || { echo "cmake is missing: install the Debian package 'cmake' (sudo apt-get install cmake)"; exit 1; }
	@command -v c++ >/dev/null 2>&1 || command -v g++ >/dev/null 2>&1 || { echo "a C++ compiler is missing: install the Debian package 'g++' (sudo apt-get install g++)"; exit 1; }

$(BUILD)/CMakeCache.txt: | tools
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS) >/dev/null || { echo "configuration failed: see the message above"; exit 1; }

worldsim: tools $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) --target worldsim -j $(JOBS)

test: tools $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS)
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: worldsim
	@rm -rf $(RUN_DIR) && mkdir -p $(RUN_DIR)
	@cp $(EXAMPLE)/input.txt $(EXAMPLE)/inpop.txt $(RUN_DIR)/
	@cd $(RUN_DIR) && ../$(BUILD)/worldsim > console.txt; status=$$?; \
	  tail -n 3 console.txt; \
	  if [ $$status -eq 0 ]; then echo "The reports are in $(RUN_DIR)/ (console output in $(RUN_DIR)/console.txt)."; \
	  else echo "The run stopped with exit code $$status; the reports written so far are in $(RUN_DIR)/."; exit $$status; fi

check-sanitize: tools
	@cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWORLDSIM_SANITIZE=ON >/dev/null
	@cmake --build build-sanitize -j $(JOBS)
	@cd build-sanitize && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) build-sanitize $(RUN_DIR)
