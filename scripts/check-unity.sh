#!/bin/sh
# Lists the library sources whose file-local names (anonymous namespaces, statics) clash
# with another source of the same library, which breaks the unity build that CI uses.
# Each library is checked as one batch holding all its sources, so a clash is found
# whichever batch the files would share. Add each file listed to its library's
# SKIP_UNITY_BUILD_INCLUSION list (the library's CMakeLists.txt) and run it again until
# it lists nothing. Sources given as arguments (paths in the repository) limit the check
# to the libraries and test programs that hold them (scripts/lint.sh passes the changed
# ones).
set -eu
cd "$(dirname "$0")/.."
dir=build-unity-check
here=$(pwd)
cmake -S . -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DVQ_SANITIZE=ON -DVQ_WERROR=ON -DVQ_BENCH=OFF -DVQ_UNITY=ON -DVQ_UNITY_BATCH_SIZE=0 >/dev/null
objects=$(cd "$dir" && ninja -t targets all | sed -n 's|^\([^:]*/Unity/unity_[0-9]*_cxx\.cxx\.o\):.*|\1|p')
if [ -z "$objects" ]; then
  echo "no unity batches found" >&2
  exit 2
fi
if [ $# -gt 0 ]; then
  wanted=""
  for object in $objects; do
    for source in "$@"; do
      if grep -qF "#include \"$here/$source\"" "$dir/${object%.o}"; then
        wanted="$wanted $object"
        break
      fi
    done
  done
  objects=$wanted
  if [ -z "$objects" ]; then
    echo "no clashes (no unity batch holds the sources given)"
    exit 0
  fi
fi
log="$dir/check-unity.log"
: >"$log"
failed=no
for object in $objects; do
  command=$(cd "$dir" && ninja -t commands "$object" | tail -n 1)
  (cd "$dir" && eval "$command -fsyntax-only -ferror-limit=0") >>"$log" 2>&1 || failed=yes
done
if [ $failed = no ]; then
  echo "no clashes"
  exit 0
fi
clashes=$(sed -n "s|^$here/\([^:]*\.cpp\):[0-9]*:[0-9]*: error: .*|\1|p" "$log" | sort -u)
if [ -z "$clashes" ]; then
  echo "the check failed for another reason; see $log" >&2
  exit 2
fi
echo "$clashes"
exit 1
