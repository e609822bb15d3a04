#!/usr/bin/env bash
# The long run of the fast form's differential test: many more generated
# programs than CI runs, from several seeds, each program run through the
# compiled tree and through the fast form and compared.
#
#   bench/script/differential.sh [path/to/script_fast_form_test]
#
# DIFF_PROGRAMS (default 100000) programs per seed; DIFF_SEEDS (default
# "1 2 3 4 5") the seeds.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
test_bin="${1:-$here/../../build/test/tests/script_fast_form_test}"
programs="${DIFF_PROGRAMS:-100000}"
read -r -a seeds <<<"${DIFF_SEEDS:-1 2 3 4 5}"
if [[ ! -x "$test_bin" ]]; then
  echo "script_fast_form_test not found at $test_bin; pass its path as the first argument" >&2
  exit 1
fi
for seed in "${seeds[@]}"; do
  echo "seed $seed: $programs programs"
  TARVEL_DIFF_PROGRAMS="$programs" TARVEL_DIFF_SEED="$seed" \
    "$test_bin" --gtest_filter='FastFormTest.GeneratedPrograms*' --gtest_brief=1
done
