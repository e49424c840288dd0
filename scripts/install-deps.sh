#!/bin/sh
# Installs every Debian package that the build and the tests need: the lists in
# scripts/packages/*.txt (one package a line, # starts a comment). When any is missing
# it runs apt-get update, then apt-get install -y of the missing ones; a machine that
# has them all is left as it is (no network needed).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
packages=$(sed -e 's/#.*//' "$here"/packages/*.txt | tr -s ' \t\n' '\n' | grep -v '^$' | sort -u | tr '\n' ' ')
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  $sudo apt-get update
  # shellcheck disable=SC2086
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
fi
