# The README's commands. `make run` builds, registers the engine and runs the
# program; `make test` builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: deps configure build run test bench clean

deps:
	scripts/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD)/CMakeCache.txt ]; then cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo; fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# `make run STATIONS=FILE`: the user's own stations instead of the demo ones.
# A relative FILE is taken from the folder make was run in (with make -C, that
# is not this folder).
stations_file = $(if $(filter /%,$(firstword $(STATIONS))),,$(or $(PWD),$(CURDIR))/)$(STATIONS)

run: build
	scripts/run.sh $(if $(STATIONS),--stations '$(subst ','\'',$(stations_file))' )$(BUILD)

test: build
	scripts/test.sh $(BUILD)

bench: build
	scripts/bench.sh $(BUILD)

clean:
	rm -rf $(BUILD)
