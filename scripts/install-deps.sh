#!/bin/sh
# Installs every Debian package that the build and the tests need: the lists in
# scripts/packages/*.txt (one package a line, # starts a comment). Runs apt-get update,
# then apt-get install -y of the whole list (installed ones stay, or are brought up to
# the archive's version).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
packages=$(sed -e 's/#.*//' "$here"/packages/*.txt | tr -s ' \t\n' '\n' | grep -v '^$' | sort -u | tr '\n' ' ')
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update
# shellcheck disable=SC2086
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y $packages
