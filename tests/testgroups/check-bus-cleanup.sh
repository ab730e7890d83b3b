#!/usr/bin/env bash
# Runs a bus test program (the fixture, built as every bus test program is)
# directly on a session bus where another program owns a name, as a
# developer runs one in a terminal of a desktop session: the program ends
# nothing there and says why once. On a bus that the project's runner made
# (run-on-private-bus), the same program ends what it finds left there.
# Passes when each bus shows its outcome.
# Arguments: the fixture program, the name holder, run-on-private-bus,
# dbus-run-session, a scratch folder.
set -euo pipefail
fixture=$1 holder=$2 runner=$3 run_session=$4 scratch=$5
rm -rf "$scratch"
mkdir -p "$scratch"
# On the bus it is started on: the holder takes the name, the fixture runs
# once the bus has given it; then the holder is ended with SIGTERM, and its
# wait status tells who ended it (143: it lived until then; 137: the
# clean-up's SIGKILL). Writes "<fixture's exit code> <holder's wait status>".
cat >"$scratch/on-bus.sh" <<'END'
holder=$1 fixture=$2 out=$3
"$holder" org.example.UsersEditor >"$out.holder" 2>&1 &
pid=$!
while ! grep -q '^owned$' "$out.holder" && kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
grep -q '^owned$' "$out.holder" || { echo "the holder did not take the name" >>"$out"; exit 2; }
fixture_status=0
"$fixture" >>"$out" 2>&1 || fixture_status=$?
kill -TERM "$pid" 2>/dev/null
holder_status=0
wait "$pid" || holder_status=$?
echo "$fixture_status $holder_status" >"$out.status"
END

told='The session bus is not one the test runner started'
failed=0
# Each bus: its name, how the fixture is started on it, the holder's wait
# status expected and how often the fixture says why it ends nothing.
check() {
  local name=$1 expected_status=$2 expected_told=$3
  shift 3
  local out="$scratch/$name.txt" bad=0
  "$@" bash "$scratch/on-bus.sh" "$holder" "$fixture" "$out" >/dev/null 2>&1 || true
  local status
  status=$(cat "$out.status" 2>/dev/null || echo "none")
  if [ "$status" != "0 $expected_status" ]; then
    echo "$name: fixture and holder ended with \"$status\", not \"0 $expected_status\""
    bad=1
  fi
  local count
  count=$(grep -c "$told" "$out" || true)
  if [ "$count" -ne "$expected_told" ]; then
    echo "$name: told why $count times, not $expected_told"
    bad=1
  fi
  if [ "$bad" -ne 0 ]; then
    failed=1
    echo "--- $name:"
    cat "$out" "$out.holder" 2>/dev/null || true
  fi
}
# A bus no runner of the project made (a desktop session's): the holder lives.
check unmarked 143 1 "$run_session" -- env -u EMI_TEST_PRIVATE_BUS
# A mark that names another bus than the one the program runs on.
check other-mark 143 1 "$run_session" -- \
  env EMI_TEST_PRIVATE_BUS=unix:path=/nonexistent/emi-bus,guid=0123456789abcdef0123456789abcdef
# The runner's own bus: what is left on it is ended.
check runners 137 0 "$runner"
[ "$failed" -eq 0 ] || exit 1
echo "A bus program ended a name's owner on its runner's bus alone."
