# make run   installs what building and running need, builds and starts the quiz
# make test  installs that and the test tools, builds and runs every test
BUILD ?= build
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
# CMake's build runs make again below this one; without this every step of it
# would report entering and leaving the build folder.
MAKEFLAGS += --no-print-directory

.PHONY: run check test setup setup-run setup-package setup-test configure build bench fuzz package clean

# Only the program itself is built for a run.
run:
	@tools/setup.sh run
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS) --target arithquiz
	$(BUILD)/arithquiz

# The inner loop: the unit tests and the quick end-to-end tests (all but the
# soak tests and the quick run of the bench), in well under a minute once built.
check:
	@tools/setup.sh test
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE 'soak|bench'

# The test suite, then the same suite under the sanitizers, the fuzzers of
# the picture decoder and the question sets' parser (a fixed count of inputs
# from a fixed seed, not a time and a random seed; make fuzz searches
# further), the Debian package's tests, and the README's make run and the
# test build on a bare Debian 12 root made with debootstrap (tools/fresh-root.sh:
# it needs root and the Debian mirror, and fails saying so without them). Around it,
# what dpkg has is listed: the run must leave every package that was on the
# machine as it was, the set-up only adding the build and test dependencies.
# The steps run one after the other, also under make -j.
test:
	@mkdir -p $(BUILD)
	@tools/installed-packages.sh list >$(BUILD)/packages-before-setup.txt
	@tools/setup.sh test
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)
	@tools/installed-packages.sh list >$(BUILD)/packages-before-tests.txt
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	JOBS=$(JOBS) tools/test-sanitized.sh
	tools/test-fuzz.sh --fixed
	packaging/test-package.sh $(BUILD)
	JOBS=$(JOBS) tools/fresh-root.sh $(BUILD)/fresh-root
	@tools/installed-packages.sh compare-setup $(BUILD)/packages-before-setup.txt $(BUILD)/packages-before-tests.txt
	@tools/installed-packages.sh compare $(BUILD)/packages-before-tests.txt - "the tests"

setup: setup-test

setup-run:
	@tools/setup.sh run

setup-package:
	@tools/setup.sh package

setup-test:
	@tools/setup.sh test

configure: setup-run
	cmake -S . -B $(BUILD)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The pupil's start-up is also measured against the quiz of the release
# before the teacher's side (BENCH_AGAINST= leaves that out).
BENCH_AGAINST ?= 9fd9372
bench: setup-test
	BENCH_AGAINST=$(BENCH_AGAINST) bench/run.sh

fuzz: setup-test
	tools/test-fuzz.sh $(FUZZ_SECONDS)

package: setup-package
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) build-*
