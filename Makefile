# Thin front door over CMake presets. `make run` plays the game, `make test` runs the tests;
# both install what is missing first (scripts/install-deps, remembered by a stamp file).
JOBS ?= $(shell nproc)
CMAKE_ARGS ?=
FUZZ_SECONDS ?= 600
STAMP := build/.deps-installed
ARGS ?=

.PHONY: deps build release run test test-asan bench fuzz kill-loop validate-levels soak clean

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

# Only the game itself: a player's first `make run` should not wait for every test and benchmark.
run: deps
	cmake --preset release $(CMAKE_ARGS) >/dev/null
	cmake --build --preset release -j $(JOBS) --target orvekin
	build/release/app/orvekin $(ARGS)

test: build
	ctest --preset debug -j $(JOBS) --output-on-failure

test-asan: deps
	cmake --preset asan $(CMAKE_ARGS) >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS) --output-on-failure

# The fuzz targets under clang with libFuzzer, ASan and UBSan: replay the regressions and seeds,
# then fuzz each target FUZZ_SECONDS (CI: 10), JOBS at a time.
fuzz: deps
	cmake --preset fuzz $(CMAKE_ARGS) >/dev/null
	cmake --build --preset fuzz -j $(JOBS) --target fuzzers  # not the game and tools: only the targets run here
	ctest --preset fuzz -j $(JOBS) --output-on-failure
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(JOBS) scripts/run-fuzz

# Plays every catalogue level with the level validator's two bots, checks the catalogue, its
# replays and goldens (docs/levelbot.md); LEVELBOT_ARGS=--update rewrites the replays.
VALIDATE_JOBS ?= 2
LEVELBOT_ARGS ?=
validate-levels: release
	build/release/tools/levelbot/levelbot --jobs $(VALIDATE_JOBS) --report build/validate-levels.json $(LEVELBOT_ARGS)

# An hour of game time over every level of the catalogue, reloads included: in the Release build
# for memory and wall time, then under ASan + LSan + UBSan for errors and leaks (not part of CI;
# SOAK_SECONDS and SOAK_ASAN_SECONDS shorten either). Reports go to build/<preset>/soak.json.
SOAK_SECONDS ?= 3600
SOAK_ASAN_SECONDS ?= $(SOAK_SECONDS)
soak: deps
	cmake --preset release $(CMAKE_ARGS) >/dev/null
	cmake --build --preset release -j $(JOBS) --target soak
	build/release/tools/soak/soak --seconds $(SOAK_SECONDS) --report build/release/soak.json
	cmake --preset asan $(CMAKE_ARGS) >/dev/null
	cmake --build --preset asan -j $(JOBS) --target soak
	ASAN_OPTIONS=detect_leaks=1 build/asan/tools/soak/soak --seconds $(SOAK_ASAN_SECONDS) --max-rss-growth-kb -1 --report build/asan/soak.json

bench: release
	scripts/run-benchmarks build/release/bench

# The 1,000-kill save loop (make test runs 100): figures in docs/reliability.md.
kill-loop: release
	build/release/tools/kill_loop --kills 1000 --saver build/release/tools/save_counter

clean:
	rm -rf build
