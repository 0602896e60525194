# The two commands of the README, plus `make bench`.
#   make run    installs what is missing, builds and starts the editor
#   make test   installs what is missing, builds with sanitizers and runs every test
#   make bench  builds in release mode and runs the benchmarks
#   make format applies .clang-format to every C++ file of the project

RELEASE_DIR := build/release
TEST_DIR    := build/sanitize
JOBS        ?= $(shell nproc)

.PHONY: run test bench format deps build-release build-test clean

deps:
	@sh scripts/install-deps

build-release: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKAVRO_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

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

bench: build-release
	@for b in $(RELEASE_DIR)/benchmarks/*; do [ -x "$$b" ] || continue; echo "== $$b"; $$b || exit 1; done

format: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
