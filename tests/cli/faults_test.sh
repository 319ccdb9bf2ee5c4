#!/usr/bin/env bash
# Faults of the kwendel program that once printed a wrong answer with status 0,
# one group at a time. Usage: faults_test.sh PROGRAM bytes|ini|reads|numbers|files|output
# (KW_CLI_RUNNER may name an emulator, e.g. Wine).
set -u
# shellcheck disable=SC2119  # the tables of cases come on standard input
# shellcheck source=tests/cli/lib.sh
. "$(dirname "$0")/lib.sh"
group=$2
exe_dir=$(dirname "$prog")
hex_of() { od -An -v -tx1 "$1" | tr -d ' \n' | tr a-f A-F; }

# A large input must leave the resident size about where a trivial run has it.
check_flat() {  # name, status, pattern, input command, program arguments...
  local name=$1 want=$2 pattern=$3 input=$4
  shift 4
  measure_rss "${run[@]}" str2int 1 >/dev/null
  local base=$rss
  measure_rss "${run[@]}" "$@" < <(eval "$input") >/dev/null 2>"$work/.err"
  local status=$?
  if [ "$status" != "$want" ] || ! grep -q -- "$pattern" "$work/.err" || [ "$(tr -d '\r' <"$work/.err" | grep -c '')" != 1 ]; then
    fail "$name" "status $status (want $want), message: $(cat "$work/.err")"
  elif [ "$rss" -gt $((base + 32768)) ]; then
    fail "$name" "resident size $rss KiB, a trivial run $base KiB"
  else
    pass "$name ($rss KiB, a trivial run $base KiB)"
  fi
}

case $group in
bytes)
  # Decoding wrote zeros from 16,384 bytes on: its pieces' count passed int16_t.
  for size in 16384 65536 1048577; do
    head -c "$size" /dev/urandom >in.bin
    k hex encode in.bin >in.hex
    k hex decode - <in.hex >out.bin
    if cmp -s in.bin out.bin; then pass "hex round trip of $size bytes"; else fail "hex round trip of $size bytes"; fi
  done
  check "hex decode skips white space" "123" hex decode "31 32$(printf '\n')33"
  check_errors <<'ROWS'
1	odd number	hex decode ABC
1	'z' at offset 2	hex decode 12zz
1	'x' at offset 6	hex decode '12 34 x'
ROWS
  # Decoding runs as input comes: it stops at the first bad character and holds
  # no more than a piece, however long the input.
  check_flat "hex decode - stops at the first bad character" 1 "at offset 0" \
    "printf zz; head -c 64M /dev/zero" hex decode -
  check_flat "hex decode - holds its memory flat" 1 "'z' at offset 67108864" \
    "head -c 64M /dev/zero | tr '\\0' A; printf zz" hex decode -
  check_flat "ini set-hex - stops past 32,767 bytes" 1 "at most 32,767 bytes" \
    "head -c 64M /dev/zero | tr '\\0' A" ini --file s.ini set-hex Sec blk -
  # The CRC of a file read in pieces, combined: a file followed by its CRC
  # (low byte first) has the fixed residue of CRC-16/X-25.
  head -c $((3 * 1024 * 1024 + 5)) /dev/urandom >big.bin
  crc=$(k crc16 big.bin | tr -d '\r')
  printf '%b' "\\x${crc:4:2}\\x${crc:2:2}" >>big.bin
  check "crc16 of a file in pieces" "0x0F47" crc16 big.bin
  ;;

ini)
  mkdir folder
  printf '[Sec]\r\nkey=old\r\nempty=\r\n' >cfg.ini
  cp cfg.ini cfg.orig
  head -c 4096 /dev/urandom >firmware.bin
  cp firmware.bin firmware.orig
  long=$(printf 'd%.0s' $(seq 130))
  mkdir -p "$long/$long"
  check_errors <<ROWS
1	is a folder	ini --file folder set Sec key value
1	no such folder	ini --file nodir/x.ini set Sec key value
1	no such folder	ini set 'nodir\\x.ini|Sec' key value
1	path too long	ini --file $long/$long/x.ini set Sec key value
1	not a text file	ini --file firmware.bin set Sec key value
1	not a text file	ini --file firmware.bin get Sec key
1	not found	ini --file cfg.ini get Sec missing
1	not found	ini --file cfg.ini get Other key
1	cannot hold	ini --file cfg.ini set Sec a=b value
1	cannot begin	ini --file cfg.ini set Sec ';key' value
1	cannot begin	ini --file cfg.ini set Sec '[key' value
1	line break	ini --file cfg.ini set Sec key \$'two\\nlines'
1	white space	ini --file cfg.ini set Sec key ' padded'
ROWS
  if cmp -s firmware.bin firmware.orig && cmp -s cfg.ini cfg.orig; then
    pass "refused writes leave the files as they were"
  else
    fail "refused writes leave the files as they were"
  fi
  check "an empty value is found" "" ini --file cfg.ini get Sec empty
  check "a quoted value reads back without its quotes" "" ini --file cfg.ini set Sec padded '" kept "'
  check "and keeps its blanks" " kept " ini --file cfg.ini get Sec padded
  check "--force edits a file that is not text" "" ini --file firmware.bin --force set Sec key value
  # A file the system will not let us write: immutable for root, read-only otherwise.
  printf '[Sec]\r\nkey=old\r\n' >locked.ini
  if chattr +i locked.ini 2>/dev/null; then
    cleanups+=("chattr -i '$work/locked.ini'")
  else
    chmod a-w locked.ini
  fi
  if (printf x >>locked.ini) 2>/dev/null; then
    skip "set on a locked file" "this user can write a read-only file and cannot make one immutable"
  else
    check_error "set on a locked file" 1 "not stored" ini --file locked.ini set Sec key new
  fi
  ;;

reads)
  head -c 300 /dev/urandom >b300.bin
  head -c 40000 /dev/urandom >b40000.bin
  long=$(printf 'v%.0s' $(seq 70000))
  # Written as a file: a Windows command line holds at most 32,767 characters.
  printf '[Sec]\r\nblock=%s\r\nlong=%s\r\nhuge=%s\r\n[Kv]\r\nkv=a=b\r\n' \
    "$(hex_of b300.bin)" "$long" "$(hex_of b40000.bin)" >reads.ini
  check "get-hex takes the size from the stored text" "$(hex_of b300.bin)" ini --file reads.ini get-hex Sec block
  check "get-hex --size still limits it" "$(hex_of b300.bin | cut -c1-6)" ini --file reads.ini get-hex Sec block --size 3
  check "get reads a value of 70,000 characters" "$long" ini --file reads.ini get Sec long
  check "keys shows a value that holds =" "kv=a=b" ini --file reads.ini keys Kv
  k ini --file reads.ini set-enc Sec tail 0011000000
  check "get-enc keeps trailing zero bytes" "0011000000" ini --file reads.ini get-enc Sec tail
  check_error "get-hex of a block past 32,767 bytes says it was cut" 1 "reads 32,767" \
    ini --file reads.ini get-hex Sec huge
  if [ "$(tr -d '\r\n' <"$work/.out" | wc -c)" = 65534 ]; then pass "and prints the 32,767 bytes"; else fail "and prints the 32,767 bytes"; fi
  ;;

numbers)
  check_outputs <<'ROWS'
2020-01-01 00:00:10	time from-utc 010
0x08	bcd encode 08
0x09 0x10	bcd encode 09 0x0A
8	bcd decode 0x08
65535	str2int 0x0000FFFF
4294967295	str2int FFFFFFFF
4294967295	time to-utc '2156-02-07 06:28:15'
131414399	time to-utc '2024-02-29 23:59:59'
ROWS
  check_errors <<'ROWS'
2	not hex text	str2int xyz
2	not hex text	str2int ''
2	more than 32 bits	str2int 100000000
2	outside 0 to 4294967295	time from-utc 4294967296
2	not a number	bcd encode 8x
2	not a packed BCD byte	bcd decode 0x1A
1	after 2156-02-07 06:28:15	time to-utc '2156-02-07 06:28:16'
1	before 2020-01-01	time to-utc '2019-12-31 23:59:59'
1	no day 30 in 2021-02	time to-utc '2021-02-30 00:00:00'
1	no day 29 in 2023-02	time to-utc '2023-02-29 00:00:00'
1	hours run	time to-utc '2021-02-01 24:00:00'
1	minutes run	time to-utc '2021-02-01 23:60:00'
1	seconds run	time to-utc '2021-02-01 23:59:60'
1	YYYY-MM-DD hh:mm:ss	time to-utc '2021-2-01 23:59:59'
1	no day 31 in 2024-04	time diff '2024-04-31 00:00:00' '2024-01-01 00:00:00'
ROWS
  # Past about 68 years the seconds once wrapped in 32 bits.
  TZ=UTC0 check "time diff over 80 years" "$(printf 'days 29220\nseconds 2524608000')" \
    time diff "2100-01-01 00:00:00" "2020-01-01 00:00:00"
  TZ=UTC0 check "time diff back over 980 years" "$(printf 'days -357937\nseconds -30925843199')" \
    time diff "2000-01-01 00:00:00" "2979-12-31 23:59:59"
  ;;

files)
  # The LockInfo.dll scrambler writes to --file, never beside the program.
  lockinfo="$exe_dir/LockInfo.dll"
  sum_of() { if [ -e "$1" ]; then cksum <"$1"; fi; }
  before=$(sum_of "$lockinfo")
  check "set-enc --scrambler lockinfo writes to --file" "" \
    ini --file cfg.ini set-enc --scrambler lockinfo Lic blob DEADBEEF
  if grep -qs '^blob=' cfg.ini; then pass "the value is in the file"; else fail "the value is in the file"; fi
  if [ "$(sum_of "$lockinfo")" = "$before" ]; then
    pass "nothing written beside the program"
  else
    fail "nothing written beside the program"
  fi
  check "get-enc --scrambler lockinfo reads it" "DEADBEEF" ini --file cfg.ini get-enc -s lockinfo Lic blob
  check_error "lockinfo without a file" 2 "no profile file" ini set-enc -s lockinfo Lic blob DEADBEEF
  # clip - takes standard input, through a stand-in for the X clipboard tool.
  if windows; then
    skip "clip -" "the Windows clipboard cannot be read back from this shell"
  else
    mkdir bin
    # shellcheck disable=SC2016  # expanded by the stand-in
    printf '#!/bin/sh\ncat >"$KW_TEST_CLIP"\n' >bin/xclip
    chmod +x bin/xclip
    printf 'from standard input\n' >clip.in
    stdin=clip.in DISPLAY=:99 WAYLAND_DISPLAY='' PATH="$work/bin:$PATH" KW_TEST_CLIP="$work/clip.out" \
      check "clip - runs" "" clip -
    if [ "$(cat clip.out 2>/dev/null)" = "from standard input" ]; then
      pass "clip - copies standard input"
    else
      fail "clip - copies standard input" "got: $(cat clip.out 2>/dev/null)"
    fi
  fi
  ;;

output)
  printf 123456789 >check.bin
  # A write error on standard output fails with one line, whatever printed.
  while read -r args; do
    eval "set -- $args"
    k "$@" >/dev/full 2>"$work/.err" </dev/null
    status=$?
    if [ "$status" = 1 ] && [ "$(tr -d '\r' <"$work/.err" | grep -c '')" = 1 ] &&
       grep -q "standard output" "$work/.err"; then
      pass "$args >/dev/full"
    else
      fail "$args >/dev/full" "status $status, message: $(cat "$work/.err")"
    fi
  done <<'ROWS'
--help
--version
ini --help
crc16 check.bin
hex encode check.bin
hex decode 313233
str2int 0x10
time from-utc 0
dump check.bin
cstr check.bin
demo
ROWS
  # Control characters of arguments come back escaped, on one line.
  for arg in $'a\x1b[2Jb' $'two\nlines' $'tab\there' $'bell\a'; do
    k crc16 "$arg" >/dev/null 2>"$work/.err"
    status=$?
    if [ "$status" = 1 ] && [ "$(tr -d '\r' <"$work/.err" | grep -c '')" = 1 ] &&
       ! tr -d '\r\n' <"$work/.err" | LC_ALL=C grep -q '[[:cntrl:]]'; then
      pass "escaped in the message: $(printf %q "$arg")"
    else
      fail "escaped in the message: $(printf %q "$arg")" "status $status, message: $(cat -v "$work/.err")"
    fi
  done
  check_error "an unknown command, escaped" 2 'unknown command bad\\x1B\[0m' $'bad\x1b[0m'
  ;;

*)
  echo "unknown group $group"
  exit 2
  ;;
esac
finish
