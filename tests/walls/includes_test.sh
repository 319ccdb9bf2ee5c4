#!/usr/bin/env bash
# The walls, for every spelling of an include: asks the compiler for the real
# dependency list of each source of the library's object libraries (-MM, with the
# target's own include folders and definitions), and refuses any header of the
# project that lies outside what the target may read: its own folder and those
# below it, or exactly one of its include folders. A quoted include is searched
# first in the including file's folder, so "../platform/platform.h" compiles in
# a pure family; here it resolves to src/platform/ and is refused.
#
#   includes_test.sh CXX PROJECT_ROOT TARGET_FILE...
# Each TARGET_FILE (written by tests/CMakeLists.txt) holds four lines: name=,
# home= (the target's folder), include= and defines= (';'-separated), sources=.
set -uo pipefail
cxx=$1 root=$(realpath -m "$2")
shift 2
status=0 checked=0

for list in "$@"; do
  name='' home='' include='' defines='' sources=''
  while IFS='=' read -r field value; do
    case $field in
      name) name=$value ;; home) home=$value ;; include) include=$value ;;
      defines) defines=$value ;; sources) sources=$value ;;
    esac
  done <"$list"
  home=$(realpath -m "$home")
  IFS=';' read -r -a dirs <<<"$include"
  IFS=';' read -r -a defs <<<"$defines"
  IFS=';' read -r -a srcs <<<"$sources"
  flags=(-std=c++17 -MM)
  allowed=()
  for d in "${dirs[@]}"; do
    [ -n "$d" ] || continue
    flags+=("-I$d")
    allowed+=("$(realpath -m "$d")")
  done
  for d in "${defs[@]}"; do [ -n "$d" ] && flags+=("-D$d"); done
  for src in "${srcs[@]}"; do
    case $src in *.cpp | *.c) ;; *) continue ;; esac
    [ "${src:0:1}" = / ] || src=$home/$src
    if ! deps=$("$cxx" "${flags[@]}" "$src" 2>&1); then
      echo "WALL $name: the compiler cannot list the includes of $src:"
      echo "$deps" | head -5
      status=1
      continue
    fi
    checked=$((checked + 1))
    # "x.o: src.cpp a.h b.h \" lines: every path after the colon but the source.
    for dep in $(echo "$deps" | sed -e 's/\\$//' -e '1s/^[^:]*://'); do
      path=$(realpath -m "$dep")
      [ "$path" = "$(realpath -m "$src")" ] && continue
      case $path in "$root"/*) ;; *) continue ;; esac  # system and generated headers
      case $path in "$home"/*) continue ;; esac
      folder=${path%/*} ok=0
      for a in "${allowed[@]}"; do [ "$folder" = "$a" ] && ok=1; done
      if [ $ok = 0 ]; then
        echo "WALL $name: ${src#"$root"/} reads ${path#"$root"/} (as \"$dep\"), outside its folder and include folders"
        status=1
      fi
    done
  done
done
if [ $checked = 0 ]; then
  echo "no source was checked"
  exit 1
fi
[ $status = 0 ] && echo "walls hold: $checked sources, every include inside its target's folders"
exit $status
