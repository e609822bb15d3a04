# Two entry points: `make test` (sanitizer build + CTest) and `make run`
# (optimised build serving the demo site). Both install missing packages first.
JOBS          ?= $(shell nproc)
TEST_BUILD    ?= build/test
TSAN_BUILD    ?= build/tsan
RELEASE_BUILD ?= build/release
PREFIX        ?= /opt/tarvel
FUZZ_BUILD    ?= build/fuzz

# The programs and test cases run under ThreadSanitizer: the random
# generator, the object bridge and pages querying through it, the core
# server with many clients and while it stops and reloads, the broker's
# pool, the worker pool's hand-overs, shared sessions, lookups on many
# threads and script engines stopped from another thread.
TSAN_TARGETS = script_libs_random_tsan script_libs_objects_tsan core_parts_tests core_server_tests core_shared_sessions_tests \
  framework_tests db_tests odbc_tests oracle_tests script_runtime_tests trvs_http_test trvs_datasets_http_test
TSAN_TESTS = ^(script_libs_(random|objects)_tsan$$|framework_tests[.]Broker[.]|core_parts_tests[.]core_(WorkerPool|WakeFlag)[.]|core_server_tests[.](core_Robustness[.]SixtyFour|core_Lifecycle[.]|core_Reload[.]|core_Status[.]PoolInstances)|core_shared_sessions_tests[.]|db_tests[.]SQLite[.]SessionsOnManyThreads|(odbc|oracle)_tests[.]SQLite[.]Concurrent|script_runtime_tests[.]ExecuteTest[.]StopRequested|trvs_http_test[.]trvs_http[.](Concurrent|OneSessionMany|StoppingTheServer)|trvs_datasets_http_test[.]trvs_datasets[.]Concurrent)

.PHONY: deps test build-test build-release run bench install package clean

deps:
	@scripts/install-deps.sh

build-test: deps
	@cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVEL_SANITIZE=ON >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS)

test: build-test
	@cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)
	@# ThreadSanitizer cannot share a build with AddressSanitizer: the
	@# concurrency tests are checked in a build of their own.
	@cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVEL_TSAN=ON >/dev/null
	@cmake --build $(TSAN_BUILD) --target $(TSAN_TARGETS) -j $(JOBS)
	@TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/support/tsan.supp" ctest --test-dir $(TSAN_BUILD) -R '$(TSAN_TESTS)' --output-on-failure -j $(JOBS)
	@# The fuzz harnesses need clang and a build of their own; here each
	@# runs once over its seed corpus (bench/fuzz.sh fuzzes for longer).
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVEL_FUZZ=ON -DTARVEL_TESTS=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) --target fuzzers -j $(JOBS)
	@ctest --test-dir $(FUZZ_BUILD) --output-on-failure

build-release: deps
	@cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVEL_BENCH=ON >/dev/null
	@cmake --build $(RELEASE_BUILD) -j $(JOBS)

run: build-release
	@scripts/run-demo.sh $(RELEASE_BUILD)

# The optimised build installed under PREFIX, or packaged as a .deb in build/package.
install: build-release
	@cmake --install $(RELEASE_BUILD) --prefix $(PREFIX)

package: build-release
	@cpack -G DEB -B build/package --config $(RELEASE_BUILD)/CPackConfig.cmake

bench: build-release
	@scripts/install-bench-deps.sh
	@scripts/run-bench.sh $(RELEASE_BUILD)

clean:
	rm -rf build
