# A thin layer over the CMake presets. Every target first installs the packages of packages.txt that are missing:
# those for building and running, and for the targets that test and check also the rest.

JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
INSTALL_PACKAGES ?= yes
CIRCUITS ?= examples
# The core that every measurement of `make bench` runs on.
CORE ?= 0
FUZZ_SECONDS ?= 600

FIT := $(CURDIR)/build/release/bin/vormlin_fit
SOURCES = $(shell find $(wildcard platform fitter host tests bench) -name '*.h' -o -name '*.cpp')

# $(call compile,PRESET[,TARGET]) and $(call run_tests,PRESET[,OPTIONS])
compile = { test -f build/$(1)/build.ninja || cmake --preset $(1); } && \
          cmake --build build/$(1) --parallel $(JOBS) $(if $(2),--target $(2))
run_tests = ctest --test-dir build/$(1) --parallel $(JOBS) --output-on-failure --no-tests=error $(2)

.PHONY: build run test bench sanitize fuzz lint check-format format docs install clean help packages all-packages

build: packages ## Build build/release/bin/vormlin_fit and the libraries
	@$(call compile,release,vormlin_fit)

run: build ## Fit an example, repair its hold violations and make an ECO
	@rm -rf build/run && mkdir -p build/run && cd build/run && "$(FIT)" -t "$(CURDIR)/examples/tour.tcl"

# Configured again, in case the build was configured before the test packages were there.
test: all-packages ## Run all tests
	@cmake --preset release >/dev/null
	@$(call compile,release)
	@$(call run_tests,release)

bench: all-packages build ## Time and check every BLIF file in CIRCUITS=DIR, on core CORE=N (0)
	@rm -rf build/bench && mkdir -p build/bench && cd build/bench && \
	    "$(FIT)" -t "$(CURDIR)/bench/circuits.tcl" "$(abspath $(CIRCUITS))" $(CORE)
	@$(call compile,release,bench_preservation)
	@cd build/bench && "$(CURDIR)/build/release/bin/bench_preservation" --gtest_brief=1

sanitize: all-packages ## Run the tests under ASan and UBSan, and again under TSan
	@$(call compile,sanitize)
	@$(call run_tests,sanitize)
	@$(call compile,sanitize-threads)
	@$(call run_tests,sanitize-threads)

fuzz: all-packages build ## Run the BLIF, snapshot, project file, init file and SDC readers under libFuzzer for FUZZ_SECONDS each
	@$(call compile,fuzz)
	@mkdir -p build/fuzz/corpus && cd build/fuzz/corpus && "$(FIT)" -t "$(CURDIR)/tests/fuzz/seeds.tcl"
	@cd build/fuzz && for reader in blif snapshot project init_file sdc; do \
	    bin/fuzz_$$reader -max_total_time=$(FUZZ_SECONDS) -timeout=30 corpus/$$reader || exit; done

# The build without the precompiled header, tests included, shows each source that does not include what it uses.
lint: check-format ## Check the format, build everything without the precompiled header, and run clang-tidy
	@cmake --preset lint >/dev/null
	@$(call compile,lint)
	@printf '%s\n' $(filter-out tests/%,$(filter %.cpp,$(SOURCES))) | xargs -P $(JOBS) -n 4 clang-tidy -p build/lint --quiet

check-format: all-packages
	@clang-format --dry-run -Werror $(SOURCES)

format: all-packages ## Format the sources in place
	@clang-format -i $(SOURCES)

docs: build ## Write docs/commands.md from the command tables
	@"$(FIT)" -t scripts/command_reference.tcl >docs/commands.md

install: build ## Install the host, libraries, headers and pkgIndex.tcl below PREFIX=DIR
	@cmake --install build/release --prefix "$(PREFIX)"

clean: ## Remove everything that was built
	rm -rf build

help: ## List the targets
	@sed -n 's/^\([a-z]*\):.*## /\1\t/p' Makefile | expand -t 12
	@echo "Each target builds and tests on every core; JOBS=N makes it use N."

packages:
ifeq ($(INSTALL_PACKAGES),yes)
	@scripts/install_packages.sh
endif

all-packages:
ifeq ($(INSTALL_PACKAGES),yes)
	@scripts/install_packages.sh all
endif
