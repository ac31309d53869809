#!/usr/bin/env bash
# Builds the libFuzzer targets (every zf_fuzz_target in tests/fuzz/CMakeLists.txt) with clang and the address
# and undefined-behaviour sanitizers, and runs each for ZF_FUZZ_SECONDS (default 60); ZF_FUZZ_TARGETS (names,
# separated by blanks) picks some of them. A target's corpus grows in build-fuzz/corpus/<target>, its output
# goes to build-fuzz/logs/<target>.log, and tests/fuzz/<target>.dict, where there is one, gives libFuzzer the
# words of the format. A target with a seed generator (zf_fuzz_seeds in tests/fuzz/CMakeLists.txt) also reads
# the inputs it writes into build-fuzz/seeds/<target>, written anew for each run; inputs are at most 1024
# bytes, or as large as the largest seed. A crash or a broken check
# stops the script; the input is kept as build-fuzz/crash-*.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
seconds="${ZF_FUZZ_SECONDS:-60}"
build=build-fuzz
if [ -n "${ZF_FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$ZF_FUZZ_TARGETS"
else
  mapfile -t targets < <(sed -n 's/^zf_fuzz_target(\([A-Za-z0-9_]*\).*/\1/p' tests/fuzz/CMakeLists.txt)
fi
has_seeds() { grep -q "^zf_fuzz_seeds($1 " tests/fuzz/CMakeLists.txt; }
build_targets=("${targets[@]}")
for target in "${targets[@]}"; do
  if has_seeds "$target"; then build_targets+=("${target}_seeds"); fi
done
CC=clang CXX=clang++ cmake -S . -B "$build" -DZF_FUZZ=ON -DZF_SANITIZE=ON -DZF_BUILD_UI=OFF >/dev/null
cmake --build "$build" -j4 --target "${build_targets[@]}"
mkdir -p "$build/logs"
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target"
  corpora=("$build/corpus/$target")
  max_len=1024
  if has_seeds "$target"; then
    rm -rf "$build/seeds/$target"
    mkdir -p "$build/seeds/$target"
    "./$build/tests/fuzz/${target}_seeds" "$build/seeds/$target"
    corpora+=("$build/seeds/$target")
    # libFuzzer cuts inputs to max_len: a seed larger than the usual bound (a whole configuration file)
    # raises it, so that it is fuzzed whole.
    largest=$(find "$build/seeds/$target" -type f -printf '%s\n' | sort -n | tail -n 1)
    if [ "${largest:-0}" -gt "$max_len" ]; then max_len=$largest; fi
  fi
  # The code's own output (log lines on stderr) is dropped; libFuzzer's and the sanitizers' reports stay.
  options=(-max_total_time="$seconds" -max_len="$max_len" -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$build/")
  [ -f "tests/fuzz/$target.dict" ] && options+=(-dict="tests/fuzz/$target.dict")
  log="$build/logs/$target.log"
  if ! "./$build/tests/fuzz/$target" "${options[@]}" "${corpora[@]}" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "$target: FAILED (see $log)" >&2
    exit 1
  fi
  # Its last status line: runs, coverage, corpus.
  echo "$target: $(grep -E '^#[0-9]+' "$log" | tail -n 1)"
done
