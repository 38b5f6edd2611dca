# The two commands of the README: `make run` and `make test`. Both install what is missing first.
# `make bench` times Tavrick against git in a Release build of its own (docs/PERFORMANCE.md).
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
BENCH_DIR ?= build-bench

.PHONY: deps configure build run test package screenshots bench clean

deps:
	@scripts/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
		cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS); \
	fi

build: configure
	cmake --build $(BUILD_DIR)

run: build
	$(BUILD_DIR)/ui/tavrick

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600

# The Debian package, in $(BUILD_DIR).
package: build
	cd $(BUILD_DIR) && cpack -G DEB

# Renders the main window and its sheets into docs/screenshots.
screenshots: build
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/ui/screenshots/tavrick-screenshots docs/screenshots

bench: deps
	@if [ ! -f $(BENCH_DIR)/build.ninja ]; then \
		cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRICK_TESTS=OFF \
			-DTAVRICK_BENCH=ON $(CMAKE_FLAGS); \
	fi
	cmake --build $(BENCH_DIR) --target tavrick-bench
	$(BENCH_DIR)/bench/tavrick-bench --table $(BENCH_DIR)/bench-table.md

clean:
	rm -rf $(BUILD_DIR)
