# make run   sets everything up and starts the quiz
# make test  sets everything up and runs every test
BUILD ?= build
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: run test setup configure build bench fuzz package clean

run: build
	$(BUILD)/arithquiz

# The test suite, then the same suite under the sanitizers, the picture
# decoder's fuzzer for 30 seconds and the Debian package's install test.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	tools/test-sanitized.sh
	tools/test-fuzz.sh 30
	packaging/test-package.sh $(BUILD)

setup:
	tools/setup.sh

configure: setup
	cmake -S . -B $(BUILD)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

bench: setup
	bench/run.sh

fuzz: setup
	tools/test-fuzz.sh $(FUZZ_SECONDS)

package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) build-*
