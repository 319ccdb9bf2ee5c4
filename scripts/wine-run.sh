#!/usr/bin/env bash
# Runs a Windows test program under Wine in the project's own prefix, with no display,
# so that nothing can wait for a person. A 64-bit program (or KW_WINEARCH=win64) runs
# in a 64-bit prefix of its own; KW_WINEPREFIX names the prefix for either.
set -u
arch=${KW_WINEARCH:-}
if [ -z "$arch" ]; then
  arch=win32
  [ -f "${1:-}" ] && file -b "$1" | grep -q '^PE32+ ' && arch=win64
fi
case "$arch" in
  win64) default_prefix="${TMPDIR:-/tmp}/kwendel-wineprefix64" ;;
  *) default_prefix="${TMPDIR:-/tmp}/kwendel-wineprefix" ;;
esac
export WINEPREFIX="${KW_WINEPREFIX:-$default_prefix}"
export WINEARCH=$arch WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -n "${KW_WINE_DISPLAY:-}" ] && export DISPLAY="$KW_WINE_DISPLAY" || unset DISPLAY
# Test programs start in parallel: one of them makes the prefix, the others wait.
mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  if [ ! -f "$WINEPREFIX/.kwendel-ready" ]; then
    wineboot -i >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.kwendel-ready"
  fi
) 9>"$WINEPREFIX.lock"
exec wine "$@"
