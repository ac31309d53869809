#!/usr/bin/env bash
# Builds everything and runs every test. ZF_BUILD_DIR and ZF_CMAKE_ARGS choose another build, ZF_CTEST_ARGS
# narrows the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
build="${ZF_BUILD_DIR:-build}"
# shellcheck disable=SC2086
cmake -S . -B "$build" ${ZF_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
# shellcheck disable=SC2086
ctest --output-on-failure -j"$(nproc)" --timeout 300 ${ZF_CTEST_ARGS:-}
