#!/usr/bin/env bash
# Runs the fixture program's cases as the test command runs a test
# program's: grouped by cmake/EmiTestGroups.cmake into a CTest project of
# its own, then listed by scripts/cases-not-run. Passes when each outcome
# shows: the suites the record of lengths marks long run alone, the short
# ones together.
# Arguments: the fixture program, cmake, ctest, the checkout, a scratch folder.
set -euo pipefail
fixture=$1 cmake=$2 ctest=$3 root=$4 scratch=$5
rm -rf "$scratch"
mkdir -p "$scratch"
cat >"$scratch/lengths.txt" <<END
OnlySkips 1 9
EarlyExit 1 9
EarlyExit.QuickExitWithSuccess 1 9
EarlyExit.ImmediateExitWithTheSkipCode 1 9
OnlyDisabled 1 9
AfterBracket/Later 1 9
END
cat >"$scratch/args.cmake" <<END
set(TEST_EXECUTABLE [==[$fixture]==])
set(TEST_EMULATOR "")
set(TEST_ENVIRONMENT "")
set(TEST_RESOURCE_LOCK "")
set(TEST_WORKING_DIRECTORY [==[$scratch]==])
set(TEST_COSTS [==[$scratch/lengths.txt]==])
set(TEST_EACH_CASE OFF)
set(TEST_RECORDS [==[$scratch/records]==])
set(CTEST_FILE [==[$scratch/fixture_tests.cmake]==])
END
"$cmake" -D ARGS_FILE="$scratch/args.cmake" -P "$root/cmake/EmiTestGroups.cmake"
echo "include([==[$scratch/fixture_tests.cmake]==])" >"$scratch/CTestTestfile.cmake"

cd "$scratch"
ctest_status=0
"$ctest" --output-on-failure >ctest.txt 2>&1 || ctest_status=$?
not_run_status=0
bash "$root/scripts/cases-not-run" "$scratch/records" >not-run.txt || not_run_status=$?

# What CTest and the list must show, one pattern a line.
expected_ctest=(
  'Test +#[0-9]+: SkipBesidePass\+Bracket/Printed \.+ +Passed'
  'Test +#[0-9]+: OnlySkips \.+\*\*\*Skipped'
  'Test +#[0-9]+: EarlyExit \.+\*\*\*Failed'
  'Test +#[0-9]+: EarlyExit\.QuickExitWithSuccess \.+\*\*\*Failed'
  'Test +#[0-9]+: EarlyExit\.ImmediateExitWithTheSkipCode \.+\*\*\*Failed'
  'Test +#[0-9]+: OnlyDisabled \.+\*\*\*Skipped'
  'Test +#[0-9]+: AfterBracket/Later \.+\*\*\*Failed'
  '^skipped: SkipBesidePass\.Skips +='
  '^disabled: OnlyDisabled\.DISABLED_FailsIfRun +='
  'ended during EarlyExit\.EndsTheProcessWithSuccess, before its run'
  'ended during EarlyExit\.QuickExitWithSuccess, before its run'
  'ended \(code 77\) during EarlyExit\.ImmediateExitWithTheSkipCode, before its run'
  '4 tests failed out of 7$'
)
expected_not_run=(
  '^  skipped SkipBesidePass\.Skips \(testgroups_fixture\)$'
  '^  skipped OnlySkips\.Skips \(testgroups_fixture\)$'
  '^  unfinished EarlyExit\.EndsTheProcessWithSuccess \(testgroups_fixture\)$'
  '^  missing EarlyExit\.FailsAfterIt \(testgroups_fixture\)$'
  '^  unfinished EarlyExit\.QuickExitWithSuccess \(testgroups_fixture\)$'
  '^  unfinished EarlyExit\.ImmediateExitWithTheSkipCode \(testgroups_fixture\)$'
  '^  disabled OnlyDisabled\.DISABLED_FailsIfRun \(testgroups_fixture\)$'
)
failed=0
for pattern in "${expected_ctest[@]}"; do
  grep -Eq -- "$pattern" ctest.txt || { echo "CTest did not show: $pattern"; failed=1; }
done
for pattern in "${expected_not_run[@]}"; do
  grep -Eq -- "$pattern" not-run.txt || { echo "The list did not show: $pattern"; failed=1; }
done
[ "$(grep -c '^  ' not-run.txt)" -eq ${#expected_not_run[@]} ] ||
  { echo "The list holds other cases too"; failed=1; }
grep -q '^Cases that did not run, of the 10 the tests named:$' not-run.txt ||
  { echo "The records hold other than the fixture's 10 cases"; failed=1; }
[ "$ctest_status" -ne 0 ] || { echo "CTest passed a run with failed cases"; failed=1; }
[ "$not_run_status" -ne 0 ] || { echo "The list passed a run with a missing case"; failed=1; }
# A folder that holds no record passes nothing: no process ran, or none
# kept its record.
mkdir -p "$scratch/no-records"
if bash "$root/scripts/cases-not-run" "$scratch/no-records" >no-records.txt 2>&1 ||
  ! grep -q '^No test process kept a record of its cases' no-records.txt; then
  echo "The list passed a folder without a record:"
  cat no-records.txt
  failed=1
fi
# A process whose filter names no case at all (a case renamed since the
# listing) fails.
filter_status=0
"$fixture" --gtest_filter='NoSuchSuite.*' >no-case.txt 2>&1 || filter_status=$?
if [ "$filter_status" -eq 0 ] || [ "$filter_status" -eq 77 ]; then
  echo "A process that ran no case ended with $filter_status"
  failed=1
fi
# A listing with a case the grouping cannot name (here a program that lists
# "Odd.Name-With-Dash") fails the grouping rather than losing the case (CMake
# wraps the message's lines).
cat >"$scratch/odd-lister" <<'END'
#!/bin/sh
printf 'Odd.\n  Name-With-Dash\n'
printf '{"tests": 1}' >"${2#--gtest_output=json:}"
END
chmod +x "$scratch/odd-lister"
sed "s|^set(TEST_EXECUTABLE .*|set(TEST_EXECUTABLE [==[$scratch/odd-lister]==])|" \
  "$scratch/args.cmake" >"$scratch/odd-args.cmake"
if "$cmake" -D ARGS_FILE="$scratch/odd-args.cmake" -P "$root/cmake/EmiTestGroups.cmake" \
  >odd.txt 2>&1 || ! tr -s ' \n' ' ' <odd.txt | grep -q 'lists 1 cases, but its tests run 0'; then
  echo "The grouping did not fail on a case it could not read:"
  cat odd.txt
  failed=1
fi
if [ "$failed" -ne 0 ]; then
  echo "--- CTest:"; cat ctest.txt
  echo "--- The cases that did not run:"; cat not-run.txt
  exit 1
fi
echo "Every outcome of the fixture's cases showed."
