# Thin front door over CMake presets. `make run` plays the game, `make test` runs the tests;
# both install what is missing first (scripts/install-deps, remembered by a stamp file).
JOBS ?= $(shell nproc)
CMAKE_ARGS ?=
STAMP := build/.deps-installed
ARGS ?=

.PHONY: deps build release run test test-asan bench clean

deps: $(STAMP)

$(STAMP): scripts/install-deps
	scripts/install-deps
	@mkdir -p build && touch $(STAMP)

build: deps
	cmake --preset debug $(CMAKE_ARGS) >/dev/null
	cmake --build --preset debug -j $(JOBS)

release: deps
	cmake --preset release $(CMAKE_ARGS) >/dev/null
	cmake --build --preset release -j $(JOBS)

run: release
	build/release/app/orvekin $(ARGS)

test: build
	ctest --preset debug -j $(JOBS) --output-on-failure

test-asan: deps
	cmake --preset asan $(CMAKE_ARGS) >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS) --output-on-failure

bench: release
	scripts/run-benchmarks build/release/bench

clean:
	rm -rf build
