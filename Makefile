# The two entry points of a fresh machine: `make test` and `make run`.
# Both install what is missing first, then build with CMake and Ninja in build/.

JOBS ?= $(shell nproc)
BUILD := build
SANITIZE_BUILD := build/sanitize
PREFIX ?= /usr/local
FUZZ_BUILD := build/fuzz
TSAN_BUILD := build/tsan
FUZZ_SECONDS ?= 60

.PHONY: all deps build sanitize-build tsan-build fuzz-build fuzz test run bench clean format install uninstall package screenshots

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

sanitize-build: deps
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZARN_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)

# ThreadSanitizer over the find that reads large directories on threads:
# only the test binary of its tests is built.
tsan-build: deps
	@cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARN_TSAN=ON >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target platform_dos_test

# The libFuzzer targets, built by clang in a folder of their own.
fuzz-build: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARN_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

# Fuzzes each target for FUZZ_SECONDS (make fuzz FUZZ_SECONDS=600).
fuzz: fuzz-build
	@bash tests/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Every test, first in the normal build, then under AddressSanitizer and UBSan,
# the find's tests under ThreadSanitizer, then every fuzz target over its seed
# corpus once. The builds treat warnings as errors; the format check is a test.
test: build sanitize-build tsan-build fuzz-build
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure --no-tests=error -j $(JOBS)
	ctest --test-dir $(TSAN_BUILD) --output-on-failure --no-tests=error -j $(JOBS) -R '^(Find[A-Za-z]*Test|Directory[A-Za-z]*)\.'
	bash tests/fuzz/run.sh $(FUZZ_BUILD) 0

run: build
	@$(BUILD)/dist/ZARN.EXE

# The diskette into $(PREFIX)/lib/zarn and the commands zarn, zarn-dos and
# zarn-keys into $(PREFIX)/bin; DESTDIR puts the whole tree below another root.
install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# Removes exactly what the last `make install` of this build put there.
uninstall:
	@cmake -DMANIFEST=$(BUILD)/install_manifest.txt -DDESTDIR="$(DESTDIR)" \
	  -DPREFIX="$(PREFIX)" -P packaging/uninstall.cmake

# The Debian package build/zarn_<version>_<arch>.deb: the same tree under /usr.
package: build
	@cmake --build $(BUILD) --target package

# The README's pictures, docs/screens/*.png, drawn from the programs' own
# screens over a fixed fixture.
screenshots: build
	@$(BUILD)/tests/e2e/zarn_screenshots docs/screens

bench: build
	@bash bench/run.sh $(BUILD)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD)
