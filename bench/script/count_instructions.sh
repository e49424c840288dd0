#!/bin/sh
# Instructions per loop pass, ours and the reference interpreter's, counted by callgrind
# (steadier than times on a busy machine). Usage: count_instructions.sh BENCH [LOOP...]
# where BENCH is the bench_script binary of a Release build.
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
printf '%-16s %12s %12s %8s\n' loop ours/pass duktape/pass ratio
for loop in $loops; do
  ours=$(count "ours/$loop")
  reference=$(count "duktape/$loop" || echo 0)
  awk -v l="$loop" -v o="$ours" -v r="$reference" -v p="$passes" \
    'BEGIN { printf "%-16s %12.0f %12.0f %8.2f\n", l, o / p, r / p, (o > 0 ? r / o : 0) }'
done
