# The two commands of the README, plus `make bench` and `make fuzz`.
#   make run    installs what is missing, builds and starts the editor
#   make test   installs what is missing, builds with sanitizers and runs every test
#   make bench  builds in release mode and runs the benchmarks
#   make fuzz   builds the fuzz targets with clang and runs each for FUZZ_SECONDS (default 60)
#   make format applies .clang-format to every C++ file of the project
#   make lint   checks the naming rules of .clang-tidy on every C++ file of the project
#   make install [PREFIX=/usr/local]  builds in release mode and installs under PREFIX
#   make package builds the Debian package build/release/kavro-editor_*.deb
#   make screenshot remakes the README's picture under a virtual display

RELEASE_DIR := build/release
TEST_DIR    := build/sanitize
FUZZ_DIR    := build/fuzz
LINT_DIR    := build/lint
FUZZ_SECONDS ?= 60
JOBS        ?= $(shell nproc)
PREFIX      ?= /usr/local

.PHONY: run test bench fuzz format lint deps configure-release build-release build-test clean install package screenshot

deps:
	@sh scripts/install-deps

configure-release: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKAVRO_TESTS=OFF

# The editor and what it runs (the assembler, the emulator launcher); the benchmarks are built by bench.
build-release: configure-release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target kavro-editor kavroplus tape_loader_snapshot

run: build-release
	cd $(RELEASE_DIR)/program && ./kavro-editor

build-test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKAVRO_SANITIZE=ON \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
	cmake --build $(TEST_DIR) -j $(JOBS)

test: build-test
	cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  ctest --output-on-failure -j $(JOBS)

bench: configure-release
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	@for b in $(RELEASE_DIR)/benchmarks/*; do [ -x "$$b" ] || continue; echo "== $$b"; $$b || exit 1; done

# Each target starts from its checked-in seeds; what it finds goes to a corpus folder of the build.
fuzz:
	@sh scripts/install-deps fuzz
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
	  -DKAVRO_SANITIZE=ON -DKAVRO_FUZZ=ON -DKAVRO_TESTS=OFF -DKAVRO_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	@for seeds in fuzz/corpus/*/; do \
	  name=$$(basename $$seeds); mkdir -p $(FUZZ_DIR)/corpus/$$name; echo "== $$name"; \
	  $(FUZZ_DIR)/fuzz/fuzz_$$name -max_total_time=$(FUZZ_SECONDS) -max_len=4096 -print_final_stats=1 \
	    $(FUZZ_DIR)/corpus/$$name $$seeds || exit 1; \
	done

install: configure-release
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	cmake --install $(RELEASE_DIR) --prefix $(PREFIX)

package: configure-release
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	cd $(RELEASE_DIR) && cpack

screenshot: build-release
	sh scripts/screenshot $(RELEASE_DIR)

format: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# The naming rules of .clang-tidy on every translation unit of the project.
lint: deps
	sh scripts/lint $(LINT_DIR) $(JOBS)

clean:
	rm -rf build
