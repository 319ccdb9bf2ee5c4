#!/usr/bin/env bash
# A write that replaces or creates a profile file syncs the folder after the new
# name is in place, so that a power loss cannot take the name away again.
# Watched with strace at the system-call boundary. Usage: folder_sync_test.sh KWENDEL
# (KW_CLI_RUNNER may name an emulator: qemu-user makes the same calls for it).
set -u
kwendel=$1
runner=()
[ -n "${KW_CLI_RUNNER:-}" ] && runner=("$KW_CLI_RUNNER")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Passes when the trace shows the new name put in place in the folder, then an
# fsync of the folder itself.
synced_after_rename() {  # trace file
  awk -v dir="$work" '
    /(rename|renameat|renameat2|link|linkat)\(/ && index($0, "\"x.ini\"") { placed = 1; next }
    placed && index($0, "fsync(") && index($0, "<" dir ">)") { synced = 1 }
    END { exit !(placed && synced) }' "$1"
}

check() {  # what, value
  strace -f -y -qq -e trace=rename,renameat,renameat2,link,linkat,fsync,fdatasync \
    -o "$work/trace" "${runner[@]}" "$kwendel" ini --file "$work/x.ini" set Main key "$2" >/dev/null 2>&1
  if synced_after_rename "$work/trace"; then
    echo "ok: $1"
  else
    echo "FAIL: $1: no fsync of the folder after the rename"; cat "$work/trace"
    failures=$((failures + 1))
  fi
}

check "a new file" one
check "an existing file replaced" two
exit $((failures > 0))
