#!/usr/bin/env bash
# Installs the build into a scratch prefix: "man kwendel" shows the manual
# page, the installed program runs, and the bash completion loads and completes.
# Usage: install_test.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
# KW_CLI_RUNNER may name an emulator (scripts/qemu-run.sh for an ARM build).
runner=${KW_CLI_RUNNER:-}
expect() {  # name, command...
  local name=$1
  shift
  if "$@"; then echo "ok   $name"; else echo "FAIL $name"; failures=$((failures + 1)); fi
}

if ! cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  exit 1
fi
man_page() { MANPATH="$work/prefix/share/man" MANWIDTH=80 man kwendel 2>/dev/null | grep -q "$1"; }
expect "man kwendel finds the installed page" man_page "call the Kwendel helpers"
expect "and shows its exit statuses" man_page "EXIT STATUS"
expect "man -l renders it" bash -c "man -l '$work/prefix/share/man/man1/kwendel.1.gz' 2>/dev/null | grep -q 'BATCH FORM'"
expect "the installed kwendel runs" bash -c "$runner '$work/prefix/bin/kwendel' --version | grep -q '^kwendel '"

# One version: the program says what kwendel.pc says.
pc_version=$(sed -n 's/^Version: //p' "$work/prefix/lib/pkgconfig/kwendel.pc")
expect "kwendel --version is kwendel.pc's $pc_version" bash -c "[ \"\$($runner '$work/prefix/bin/kwendel' --version)\" = 'kwendel $pc_version' ]"
# No empty RUNPATH entry, which the loader reads as the current folder.
runpath_whole() {  # program
  local path
  path=$(readelf -d "$1" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  case ":$path:" in *::*) echo "  $1: RUNPATH '$path'"; return 1 ;; esac
}
expect "the build tree's kwendel has no empty RUNPATH entry" runpath_whole "$build/kwendel"
expect "nor the installed one" runpath_whole "$work/prefix/bin/kwendel"
cd "$work" && mkdir -p cwd && cd cwd || exit 1
expect "the build tree's kwendel runs from another folder" bash -c "$runner '$build/kwendel' --version >/dev/null"
cd "$work" || exit 1

completion="$work/prefix/share/bash-completion/completions/kwendel"
expect "the completion loads" bash -c "source '$completion' && complete -p kwendel | grep -q _kwendel"
completes() {  # expected words, the words of the line (the last one being completed)
  local want=$1 got
  shift
  # shellcheck disable=SC2016
  got=$(bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
                 _kwendel; printf "%s " "${COMPREPLY[@]}"' _ "$completion" "$@")
  [ "$got" = "$want " ] || { echo "  completing '$*' gave '$got'"; return 1; }
}
expect "completes commands" completes "ini int2str" kwendel i
expect "completes subcommands" completes "to-utc" kwendel time to
expect "completes after options" completes "get-hex get-enc" kwendel ini -f x.ini get-
expect "completes option values" completes "lockinfo" kwendel ini -f x.ini get-enc -s l
expect "completes options" completes "--force" kwendel ini --fo
expect "completes ini list" completes "list" kwendel ini li
expect "completes --format values" completes "json" kwendel ini keys Sec --format j

echo "$failures failure(s)"
[ "$failures" = 0 ]
