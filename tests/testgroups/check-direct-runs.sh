#!/usr/bin/env bash
# Runs scripts/run-test-programs on a build folder of three programs: one
# whose listing of its cases fails (as a program that crashes at its start),
# one that lists no case, and a program whose two cases pass. Passes when
# the first two fail the run and the third passes, and when a filter given
# that leaves a program no case is told as such and fails nothing.
# Arguments: the passing program, the checkout, a scratch folder.
set -euo pipefail
passing=$1 root=$2 scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch/tests"
cat >"$scratch/dies-at-start" <<'END'
#!/bin/sh
echo "a static constructor failed" >&2
exit 3
END
cat >"$scratch/lists-nothing" <<'END'
#!/bin/sh
exit 0
END
chmod +x "$scratch/dies-at-start" "$scratch/lists-nothing"
for program in "$scratch/dies-at-start" "$scratch/lists-nothing" "$passing"; do
  name=$(basename "$program")
  cat >"$scratch/tests/${name}_tests_args.cmake" <<END
set(TEST_EXECUTABLE [==[$program]==])
set(TEST_EMULATOR [==[]==])
set(TEST_ENVIRONMENT [==[]==])
set(TEST_RESOURCE_LOCK [==[]==])
set(TEST_WORKING_DIRECTORY [==[$scratch]==])
END
done
passing_name=$(basename "$passing")

failed=0
# One run: its name, the exit code expected, the outcome expected of each
# program ("<program> <outcome>" patterns), then the script's arguments.
check() {
  local name=$1 expected_code=$2 expected=$3
  shift 3
  local out="$scratch/$name.txt" code=0
  python3 "$root/scripts/run-test-programs" --build "$scratch" --jobs 2 --seed 7 "$@" \
    >"$out" 2>&1 || code=$?
  local bad=0
  [ "$code" -eq "$expected_code" ] || { echo "$name: ended with $code, not $expected_code"; bad=1; }
  local line
  while IFS= read -r line; do
    grep -Eq "^$line" "$out" || { echo "$name: did not show: $line"; bad=1; }
  done <<<"$expected"
  if [ "$bad" -ne 0 ]; then
    failed=1
    echo "--- $name:"
    cat "$out"
  fi
}
check no-filter 1 "dies-at-start +FAILED \(its listing\)
lists-nothing +FAILED \(no case\)
$passing_name +passed "
check filter-matching-nothing 1 "dies-at-start +FAILED \(its listing\)
lists-nothing +no case 
$passing_name +no case " -- --gtest_filter='NoSuchSuite.*'
check filter-matching-nothing-listed 0 "lists-nothing +no case 
$passing_name +no case " lists-nothing "$passing_name" -- --gtest_filter='NoSuchSuite.*'
[ "$failed" -eq 0 ] || exit 1
echo "The direct runs failed every program that listed no case, and no other."
