#!/usr/bin/env bash
# Shows that includes_test.sh refuses a wall crossed by a relative include: in a
# scratch copy of src/, a pure source reaches the platform as
# "../platform/platform.h". The plant compiles with the family's flags (the
# include folders alone do not stop it); the check must refuse it by name.
#
#   planted_include_test.sh CXX PROJECT_ROOT TARGET_FILE   (a pure family's file)
set -uo pipefail
cxx=$1 root=$(realpath -m "$2") list=$3
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kwendel-walls-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cp -r "$root/src" "$scratch/src"
home=$(sed -n 's/^home=//p' "$list")
home=$scratch${home#"$root"}
cat >"$home/planted_reach.cpp" <<'CPP'
#include "../platform/platform.h"
int planted_reach() { return kw::plat::path_separator(); }
CPP
sed -e "s|$root/src|$scratch/src|g" -e 's|^sources=.*|sources=planted_reach.cpp|' "$list" \
  >"$scratch/planted.txt"
IFS=';' read -r -a dirs <<<"$(sed -n 's/^include=//p' "$scratch/planted.txt")"
if ! "$cxx" -std=c++17 -fsyntax-only "${dirs[@]/#/-I}" "$home/planted_reach.cpp"; then
  echo "FAIL: the planted include does not compile, so it shows nothing"
  exit 1
fi
out=$(bash "$here/includes_test.sh" "$cxx" "$scratch" "$scratch/planted.txt")
code=$?
echo "$out"
if [ $code -ne 0 ] && grep -q 'planted_reach.cpp reads src/platform/platform.h' <<<"$out"; then
  echo "PASS: the planted relative include is refused"
  exit 0
fi
echo "FAIL: the planted relative include was not refused"
exit 1
