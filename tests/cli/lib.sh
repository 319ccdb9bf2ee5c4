# shellcheck shell=bash
# Sourced by the command-line tests: runs the program under test in a scratch
# folder and compares what it prints. KW_CLI_RUNNER may name an emulator (Wine,
# or scripts/qemu-run.sh for an ARM build).
prog=$1
runner=${KW_CLI_RUNNER:-}
run=("$prog")  # the program under test, with its emulator
[ -n "$runner" ] && run=("$runner" "$prog")
work=$(mktemp -d)
cleanups=()
# shellcheck disable=SC2329  # called by the trap
on_exit() {
  local c
  for c in "${cleanups[@]}"; do eval "$c"; done
  rm -rf "$work"
}
trap on_exit EXIT
cd "$work" || exit 1
failures=0
stdin=/dev/null  # what the next check feeds the program

k() { "${run[@]}" "$@"; }
windows() { case "$prog" in *.exe) true ;; *) false ;; esac; }

pass() { echo "ok   $1"; }
fail() {
  echo "FAIL $1"
  shift
  local line
  for line in "$@"; do echo "  $line"; done
  failures=$((failures + 1))
}
skip() { echo "skip $1: $2"; }

check() {  # name, expected output, command... (status 0, nothing on stderr)
  local name=$1 want=$2
  shift 2
  local got status
  got=$(k "$@" <"$stdin" 2>"$work/.err" | tr -d '\r'; exit "${PIPESTATUS[0]}")
  status=$?
  if [ "$got" != "$want" ] || [ "$status" != 0 ] || [ -s "$work/.err" ]; then
    fail "$name" "want: $want" "got:  $got (status $status)" "err:  $(cat "$work/.err")"
  else
    pass "$name"
  fi
}

check_error() {  # name, expected status, pattern of the one-line message, command...
  local name=$1 want=$2 pattern=$3
  shift 3
  k "$@" <"$stdin" >"$work/.out" 2>"$work/.err"
  local status=$? lines
  lines=$(tr -d '\r' <"$work/.err" | grep -c '')
  if [ "$status" != "$want" ] || [ "$lines" != 1 ] || ! grep -q -- "$pattern" "$work/.err"; then
    fail "$name" "status $status (want $want), message: $(cat "$work/.err")"
  else
    pass "$name"
  fi
}

# shellcheck disable=SC2120  # the rows come on standard input
# Rows of expected failures on stdin: status, pattern and the arguments as
# shell words, split by tabs.
check_errors() {
  local status pattern args
  while IFS=$'\t' read -r status pattern args <&3; do
    [ -z "$status" ] && continue
    eval "set -- $args"
    check_error "$args" "$status" "$pattern" "$@"
  done 3<&0
}

# shellcheck disable=SC2120
# Rows of expected outputs on stdin: output and the arguments as shell words.
check_outputs() {
  local want args
  while IFS=$'\t' read -r want args <&3; do
    [ -z "$want" ] && continue
    eval "set -- $args"
    check "$args" "$(printf '%b' "$want")" "$@"
  done 3<&0
}

# Largest resident size of one run in KiB, into $rss (0 when GNU time is absent).
# shellcheck disable=SC2034  # $rss is read by the caller
measure_rss() {
  rss=0
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f %M -o "$work/.rss" "$@"
    local status=$?
    rss=$(tail -1 "$work/.rss")
    return $status
  fi
  "$@"
}

finish() {
  echo "$failures failure(s)"
  [ "$failures" = 0 ]
}
