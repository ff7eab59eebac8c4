# The two commands of a newcomer:
#   make run    builds and starts the program
#   make test   builds and passes every test
# Both install the Debian packages they need when they are missing.
# Also: make asan / make tsan (the core tests and tarvex-render under the
# sanitizers, in build-asan / build-tsan), make fuzz, make bench.
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: all deps build run test asan tsan bench clean

all: build

deps:
	@scripts/install-deps.sh build

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/Tarvex

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

asan tsan: deps
	JOBS=$(JOBS) scripts/sanitize.sh $@

bench: build
	@scripts/install-deps.sh bench
	bench/run.sh
	bench/vector.sh

clean:
	rm -rf $(BUILD) build-asan build-tsan
