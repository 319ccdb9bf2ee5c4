#!/usr/bin/env bash
# Runs a Linux program built by a cross toolchain file (cmake/linux-*.cmake):
# an ARM one under qemu-user with the cross compiler's root as its library root,
# anything else (i386, scripts) as it is. KW_QEMU_CPU picks the emulated CPU
# (e.g. max, or a model without an extension), for both ARM targets.
set -u
prog=${1:?usage: qemu-run.sh PROGRAM [ARGS...]}
machine=
if [ -f "$prog" ] && [ "$(head -c 4 "$prog" | od -An -c | tr -d ' ')" = '177ELF' ]; then
  # e_machine, little-endian, at byte 18.
  machine=$(od -An -tu2 -j18 -N2 "$prog" | tr -d ' ')
fi
case "$machine" in
  183) qemu=qemu-aarch64 root=/usr/aarch64-linux-gnu ;;
  40) qemu=qemu-arm root=/usr/arm-linux-gnueabihf ;;
  *) exec "$@" ;;
esac
cpu=()
[ -n "${KW_QEMU_CPU:-}" ] && cpu=(-cpu "$KW_QEMU_CPU")
exec "$qemu" "${cpu[@]}" -L "$root" "$@"
