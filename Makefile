# The two commands of a newcomer:
#   make run    installs what building and running need, builds the program
#               and its help, and starts it
#   make test   adds the test machinery, builds everything and passes every test
# Both install the Debian packages they need when they are missing.
# Also: make (builds everything the installed packages allow), make asan /
# make tsan (the core tests and tarvex-render under the sanitizers, in
# build-asan / build-tsan), make fuzz, make bench.
BUILD ?= build
JOBS  ?= $(shell nproc)
SHELL := /bin/bash

# A short progress: cmake's lines of what it builds, without a line for each
# target already built and without the directory changes of the inner make.
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_TARGET_MESSAGES=OFF >/dev/null
BUILDCMD  = cmake --build $(BUILD) -j $(JOBS)
QUIET     = -- --no-print-directory

.PHONY: all deps deps-test build build-all run test asan tsan fuzz bench clean

all: deps build-all

deps:
	@scripts/install-deps.sh run

deps-test:
	@scripts/install-deps.sh test

build: deps
	@$(CONFIGURE)
	@$(BUILDCMD) --target Tarvex $(QUIET)

build-all:
	@$(CONFIGURE)
	@$(BUILDCMD) $(QUIET)

run: build
	$(BUILD)/Tarvex

test: deps-test build-all
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) | grep -v -E '^ *(Start +[0-9]+:|[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed)'; exit $${PIPESTATUS[0]}

asan tsan:
	@scripts/install-deps.sh sanitize
	JOBS=$(JOBS) scripts/sanitize.sh $@

fuzz:
	@scripts/install-deps.sh fuzz
	JOBS=$(JOBS) scripts/fuzz.sh

bench: deps
	@scripts/install-deps.sh bench
	@$(CONFIGURE)
	@$(BUILDCMD) $(QUIET)
	bench/run.sh
	bench/vector.sh
	bench/print.sh

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz
