#!/usr/bin/env bash
# scripts/run's arguments as the program gets them in the data folder: a
# test file named relative to the user's folder (a plain name, a subfolder,
# "..", spaces, after "--") names the user's file there, not the data
# folder's file of that name; absolute names, options and the toolkit's
# option values pass as they are. The toolkit options the script passes
# over with their values are those the program passes over.
# Argument: the checkout.
set -euo pipefail
root=$1
source "$root/scripts/run"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
user="$scratch/user folder"
data="$scratch/home/data"
mkdir -p "$user/sub" "$data/sub"
for name in Lab.tdb "My Lab.tdb" sub/Lab.tdb -dash.tdb; do
  echo user >"$user/$name"
  echo data >"$data/$name"
done
echo user >"$scratch/Up.tdb"
echo data >"$scratch/home/Up.tdb"
failures=0

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# The arguments resolved in the user's folder, joined by "|", are expected.
expect() {
  local expected=$1 joined
  shift
  joined=$(cd "$user" && resolve_arguments "$@" && IFS='|' && echo "${arguments[*]}")
  [[ $joined == "$expected" ]] || fail "$* gave [$joined], not [$expected]"
}

# Read from the data folder, the last argument resolved in the user's folder
# is the user's file.
expect_users_file() {
  local last
  last=$(cd "$user" && resolve_arguments "$@" && echo "${arguments[-1]}")
  [[ $(cd "$data" && cat -- "$last") == user ]] || fail "$* names [$last] in the data folder"
}

expect_users_file Lab.tdb
expect_users_file "My Lab.tdb"
expect_users_file sub/Lab.tdb
expect_users_file ../Up.tdb
expect_users_file -- -dash.tdb
expect_users_file -style fusion Lab.tdb
expect_users_file --platform xcb sub/Lab.tdb
expect_users_file -reverse Lab.tdb

expect "$user/Lab.tdb" Lab.tdb
expect "$user/My Lab.tdb" "My Lab.tdb"
expect "/elsewhere/Lab.tdb" /elsewhere/Lab.tdb
expect "-style|fusion|$user/Lab.tdb" -style fusion Lab.tdb
expect "--platform|offscreen|$user/Lab.tdb" --platform offscreen Lab.tdb
expect "-style=fusion|$user/Lab.tdb" -style=fusion Lab.tdb
expect "-reverse|$user/Lab.tdb" -reverse Lab.tdb
expect "--|$user/-dash.tdb" -- -dash.tdb
expect "-h" -h
expect "--frobnicate|$user/Lab.tdb" --frobnicate Lab.tdb
expect "" ""
expect ""

# The program's list of the toolkit's options that take a value.
program_list=$(sed -n '/TOOLKIT_VALUE_OPTIONS\[\] = {/,/};/p' "$root/src/mainapp/ProgramMain.cpp" |
  grep -o '"[a-z]*"' | tr -d '"' | sort | tr '\n' ' ')
script_list=$(printf '%s\n' "${toolkit_value_options[@]}" | sort | tr '\n' ' ')
[[ -n $program_list && $program_list == "$script_list" ]] ||
  fail "toolkit options: the program's [$program_list], the script's [$script_list]"

((failures == 0)) && echo "scripts/run's arguments: all cases passed"
exit $((failures > 0))
