#!/usr/bin/env bash
# Runs a Windows test program under Wine in the project's own prefix, with no display,
# so that nothing can wait for a person.
set -u
export WINEPREFIX="${KW_WINEPREFIX:-${TMPDIR:-/tmp}/kwendel-wineprefix}"
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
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
