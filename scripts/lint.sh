#!/bin/sh
# Checks a change against the house's habits (CONTRIBUTING.md), in three steps:
#  1. format: the changed lines as .clang-format lays them out;
#  2. tidy: clang-tidy (.clang-tidy) on the changed lines of the changed sources, with
#     the compile database of the sanitizer build (./scripts/build.sh --sanitize first);
#  3. unity: scripts/check-unity.sh on the libraries and tests holding changed sources.
# Only what the change adds or alters is checked (a moved file only where its text
# changed): code it does not touch is never flagged, so older code that predates these
# habits does not fail it. Steps 1 and 2 are scripts/lint-changes.py.
#
# usage: scripts/lint.sh [--fix] [BASE]
# The change is everything from the commit BASE to the working tree (commits and edits
# not yet committed). Without BASE: the merge-base with the branch's upstream when the
# branch has one and is ahead of it (a branch is compared with where it will land),
# else HEAD~1 (CI's clean clone of main, whose last commit is the last landing: for a
# merge, all it brought). A clone holding a single commit has no base and checks
# nothing. --fix lays out the changed lines in place and checks nothing else.
set -eu
cd "$(dirname "$0")/.."
fix=no
if [ "${1:-}" = "--fix" ]; then
  fix=yes
  shift
fi
base=""
if [ $# -gt 0 ]; then
  base=$1
elif upstream=$(git rev-parse --abbrev-ref --symbolic-full-name '@{upstream}' 2>/dev/null); then
  base=$(git merge-base HEAD "$upstream") || base=""
  # Level with its upstream (a fresh clone): the last commit is the change.
  [ "$base" != "$(git rev-parse HEAD)" ] || base=""
fi
if [ -z "$base" ]; then
  if ! git rev-parse --verify -q HEAD~1 >/dev/null; then
    echo "lint: a single commit, nothing to compare it with; nothing checked"
    exit 0
  fi
  base=HEAD~1
fi
base=$(git rev-parse --verify "$base^{commit}")
if [ $fix = yes ]; then
  exec python3 scripts/lint-changes.py format "$base" --fix
fi
echo "lint: the change since $(git log -1 --format='%h %s' "$base")"
start=$(date +%s)
step=$start
failed=""
took() {
  now=$(date +%s)
  echo "lint: $1 took $((now - step)) s"
  step=$now
}

python3 scripts/lint-changes.py format "$base" || failed="$failed format"
took format

if [ -f build/compile_commands.json ]; then
  python3 scripts/lint-changes.py tidy build "$base" || failed="$failed tidy"
else
  echo "lint: tidy: no build/compile_commands.json (./scripts/build.sh --sanitize makes it)" >&2
  failed="$failed tidy"
fi
took tidy

sources=$(git diff --name-only -M --diff-filter=ACMR "$base" -- '*.cpp' '*.c')
if [ -n "$sources" ]; then
  # shellcheck disable=SC2086
  ./scripts/check-unity.sh $sources || failed="$failed unity"
else
  echo "lint: unity: no changed source"
fi
took unity

echo "lint: $(($(date +%s) - start)) s in all"
if [ -n "$failed" ]; then
  echo "lint: failed:$failed"
  exit 1
fi
echo "lint: passed"
