# make run   sets everything up and starts the quiz
# make test  sets everything up and runs every test
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test setup configure build clean

run: build
	$(BUILD)/arithquiz

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

setup:
	tools/setup.sh

configure: setup
	cmake -S . -B $(BUILD)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

clean:
	rm -rf $(BUILD)
