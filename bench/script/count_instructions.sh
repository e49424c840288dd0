#!/bin/sh
# Instructions per loop pass, ours (the hand-written bytes), compiled (as2c's movie of
# the same loop) and the reference interpreter's, counted by callgrind (steadier than
# times on a busy machine), with each form's speed against the reference.
# Usage: count_instructions.sh BENCH [LOOP...] where BENCH is the bench_script binary of
# a Release build.
set -eu
bench=$1
shift
loops=${*:-EmptyLoop Arithmetic PropertyAccess VariableAccess FunctionCalls MethodCalls StringBuilding ArrayPush ObjectCreation}
passes=20000
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
count() {
  valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/cg" "$bench" --one="$1" >/dev/null 2>&1 || return 1
  sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$out/cg"
}
printf '%-16s %10s %10s %10s %14s %16s\n' loop ours compiled duktape ours/duktape compiled/duktape
for loop in $loops; do
  ours=$(count "ours/$loop" || echo 0)
  compiled=$(count "compiled/$loop" || echo 0)
  reference=$(count "duktape/$loop" || echo 0)
  awk -v l="$loop" -v o="$ours" -v c="$compiled" -v r="$reference" -v p="$passes" \
    'BEGIN { printf "%-16s %10.0f %10.0f %10.0f %14.2f %16.2f\n", l, o / p, c / p, r / p,
             (o > 0 ? r / o : 0), (c > 0 ? r / c : 0) }'
done
