# SPDX-License-Identifier: GPL-3.0-or-later
# Zindo: set-up, build, run, test, benchmark.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test bench fuzz format clean install package guide

deps:
	@./scripts/install-deps.sh

configure: deps
	@test -f $(BUILD_DIR)/build.ninja || cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/src/zindo

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The program, its menu entry, icons, metainfo and manual page, under PREFIX (DESTDIR honoured).
PREFIX ?= /usr/local
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

# A Debian package of the same, in $(BUILD_DIR)/ (zindo_VERSION_ARCH.deb).
package: build
	cd $(BUILD_DIR) && cpack -G DEB

# The user guide's pictures (docs/images), made anew from the windows themselves under Xvfb.
guide: build
	cmake --build $(BUILD_DIR) --target zindo_guide_shots -j $(JOBS)
	xvfb-run -a -s "-screen 0 1280x1024x24" ./$(BUILD_DIR)/tools/guide_shots/zindo_guide_shots docs/images

bench: build
	cmake --build $(BUILD_DIR) --target zindo_bench -j $(JOBS)
	QT_QPA_PLATFORM=offscreen ./$(BUILD_DIR)/bench/zindo_bench

# The libFuzzer targets, FUZZ_SECONDS each, in a clang build of their own (build-fuzz/).
FUZZ_SECONDS ?= 30
fuzz: deps
	./scripts/fuzz.sh $(FUZZ_SECONDS)

format:
	find src tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)
