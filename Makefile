# The two commands of the README, plus `make bench`.
#   make run    installs what is missing, builds and starts the editor
#   make test   installs what is missing, builds with sanitizers and runs every test
#   make bench  builds in release mode and runs the benchmarks
#   make format applies .clang-format to every C++ file of the project
#   make install [PREFIX=/usr/local]  builds in release mode and installs under PREFIX
#   make package builds the Debian package build/release/kavro-editor_*.deb
#   make screenshot remakes the README's picture under a virtual display

RELEASE_DIR := build/release
TEST_DIR    := build/sanitize
JOBS        ?= $(shell nproc)
PREFIX      ?= /usr/local

.PHONY: run test bench format deps build-release build-test clean install package screenshot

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

install: build-release
	cmake --install $(RELEASE_DIR) --prefix $(PREFIX)

package: build-release
	cd $(RELEASE_DIR) && cpack

screenshot: build-release
	sh scripts/screenshot $(RELEASE_DIR)

format: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
