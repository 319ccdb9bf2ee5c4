#!/usr/bin/env bash
# Runs a Windows test program under Wine in the project's own prefix, with no display,
# so that nothing can wait for a person.
set -u
export WINEPREFIX="${KW_WINEPREFIX:-${TMPDIR:-/tmp}/kwendel-wineprefix}"
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -n "${KW_WINE_DISPLAY:-}" ] && export DISPLAY="$KW_WINE_DISPLAY" || unset DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
exec wine "$@"
