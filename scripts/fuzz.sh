#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, address and undefined-behaviour sanitizers, and runs each for
# ZF_FUZZ_SECONDS (default 60). The corpus grows in build-fuzz/corpus/<target>.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${ZF_FUZZ_SECONDS:-60}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DZF_FUZZ=ON -DZF_SANITIZE=ON -DZF_BUILD_UI=OFF >/dev/null
for target in fuzz_stm32_record fuzz_nburn_reply fuzz_config_file fuzz_hex_text fuzz_dali_log fuzz_date_time_text \
              fuzz_html_values fuzz_web_header fuzz_log_ini; do
  cmake --build build-fuzz -j3 --target "$target"
  mkdir -p "build-fuzz/corpus/$target"
  "./build-fuzz/tests/fuzz/$target" -max_total_time="$seconds" -max_len=1024 "build-fuzz/corpus/$target"
done
