#!/usr/bin/env bash
# Faults of the kwendel program that once printed a wrong answer with status 0,
# one group at a time.
# Usage: faults_test.sh PROGRAM bytes|ini|reads|numbers|files|output|args|text|lists|writes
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
  check "hex decode skips white space" "123" hex decode --text "31 32$(printf '\n')33"
  check_errors <<'ROWS'
1	odd number	hex decode --text ABC
1	'z' at offset 2	hex decode --text 12zz
1	'x' at offset 6	hex decode --text '12 34 x'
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
  # Several files: one line a file with its name, as sha256sum prints them.
  printf 123456789 >nine.bin
  printf A >a.bin
  check "crc16 of two files" "$(printf '0x906E  nine.bin\n0xA3F5  a.bin')" crc16 nine.bin a.bin
  check "checksum of two files" "$(printf '0xDD  nine.bin\n0x41  a.bin')" checksum nine.bin a.bin
  # The sum of a file of several of the library's 32,767-byte pieces.
  head -c 100003 /dev/urandom >sum.bin
  want=$(od -An -v -tu1 sum.bin | tr -s ' ' '\n' | awk 'NF { s = (s + $1) % 256 } END { printf "0x%02X", s }')
  check "checksum of 100,003 bytes" "$want" checksum sum.bin
  # dump reads in large pieces: every line as od gives it, past the piece size.
  head -c 1048599 /dev/urandom >dump.bin
  od -An -v -tx1 -w16 dump.bin | tr -d ' ' | tr a-f A-F | sed 's/^/0x/' >dump.want
  k dump dump.bin | tr -d '\r' >dump.got
  if cmp -s dump.want dump.got; then pass "dump of 1,048,599 bytes"; else fail "dump of 1,048,599 bytes"; fi
  # hex decode takes a file, as hex encode does; --text takes the digits.
  printf '31 32\n33' >digits.txt
  check "hex decode FILE" "123" hex decode digits.txt
  check_error "hex decode of a missing file" 1 "nofile.txt" hex decode nofile.txt
  ;;

args)
  printf 123456789 >check.bin
  # "--opt=" is an empty value, as getopt_long reads it.
  check_outputs <<'ROWS'
5	int2str --prefix= 5
0x0000	crc16 --text=
0x313233343536373839	dump --sep= check.bin
0x313233343536373839	dump --suffix= check.bin
ROWS
  check_error "crc16 --text= FILE is two inputs" 2 "text" crc16 --text= check.bin
  # Numbers of 2^64 and more are out of range, not wrapped.
  check_errors <<'ROWS'
2	outside 0 to 4294967295	time from-utc 18446744073709551621
2	outside	time from-utc 0x10000000000000005
2	outside	int2str 18446744073709551621
2	outside	bcd encode 18446744073709551621
2	outside	dump -w 18446744073709551617 check.bin
2	outside	scramble -k 18446744073709551621 xor check.bin
2	outside	time from-utc 99999999999999999999
ROWS
  # An unknown command is one, with or without --help.
  check_errors <<'ROWS'
2	unknown command nosuch	nosuch --help
2	unknown command nosuch	help nosuch
2	0x0C; did you mean 0x12	bcd decode 12
ROWS
  # The help says what the program does.
  if k help ini | cmp -s - <(k ini --help); then pass "help ini is ini --help"; else fail "help ini is ini --help"; fi
  help=$(k ini get --help | tr -d '\r')
  case "$help" in *"-f,--file"*"--force"*) pass "ini get --help shows -f and --force" ;; *) fail "ini get --help shows -f and --force" "$help" ;; esac
  check "dump -p puts its text before the 0x" "X0x313233343536373839" dump -p X check.bin
  if k dump --help | tr -d '\r' | grep -q "before the 0x"; then pass "and its help says so"; else fail "and its help says so"; fi
  # One version: three numbers, as the header, kwendel.pc and the packages give it.
  version=$(k --version | tr -d '\r')
  if [[ $version =~ ^kwendel\ [0-9]+\.[0-9]+\.[0-9]+$ ]]; then pass "--version: $version"; else fail "--version is three numbers" "got: $version"; fi
  # Bytes that are not printable ASCII come back escaped.
  if windows; then
    skip "a C1 byte is escaped in the message" "Wine passes arguments through the ANSI code page, which turns 0x9B into '?'"
  else
    k crc16 $'\x9b.bin' >/dev/null 2>"$work/.err"
    if grep -q 'x9B' "$work/.err" && ! LC_ALL=C grep -q $'[\x80-\xff]' "$work/.err"; then
      pass "a C1 byte is escaped in the message"
    else
      fail "a C1 byte is escaped in the message" "$(cat -v "$work/.err")"
    fi
  fi
  printf '\xff\xfeA\x00' >utf16.bin
  stdin=utf16.bin check_error "a UTF-16 mark in a message, escaped" 1 "'\\\\xFF' at offset 0" hex decode -
  if ! LC_ALL=C grep -q $'[\x80-\xff]' "$work/.err"; then pass "and no raw byte"; else fail "and no raw byte" "$(cat -v "$work/.err")"; fi
  # cstr of no bytes: no text that C would refuse.
  : >empty.bin
  check_error "cstr of an empty file" 1 "empty input" cstr empty.bin
  ;;

text)
  check_outputs <<'ROWS'
10.0.0.1	trimzero 10.0.0.1
0.0.0.0	trimzero 0.0.0.0
192.168.1.10	trimzero 192.168.001.010
7	trimzero 007
0	trimzero 000
0.5	trimzero 0.5
12	trimzero '12 34'
ROWS
  long=$(printf '1%.0s' $(seq 100))
  check_error "trimzero of 100 characters is not cut" 1 "longer than the 99" trimzero "$long"
  check "trimzero of 99 characters" "${long:1}" trimzero "${long:1}"
  check_errors <<'ROWS'
1	only ASCII	code encode hé
1	not a code	code decode garbage
1	not a code	code decode 12345
ROWS
  check "code decode of the code of Hello" "Hello" code decode 1819-4160-4953
  if windows; then
    skip "a local time skipped by a clock change" "Wine takes the zone from the system, not from TZ"
  else
    TZ=Europe/Berlin check_error "a local time skipped by a clock change" 1 "no such local time" \
      time add-minutes "2024-03-31 02:30:00" 60
    TZ=Europe/Berlin check "the hour before it" "2024-03-31 03:30:00" time add-minutes "2024-03-31 01:30:00" 60
  fi
  ;;

lists)
  printf '[Dev]\r\nxx=1\r\n; note\r\ndup=first\r\ndup=second\r\n[Other]\r\nk1=v1\r\n' >dup.ini
  check "keys lists a key once" "$(printf 'xx=1\ndup=first')" ini -f dup.ini keys Dev
  check "keys of exactly --max keys" "$(printf 'xx=1\ndup=first')" ini -f dup.ini keys Dev --max 2
  check_error "keys cut at --max fails" 1 "holds 2 keys; --max 1" ini -f dup.ini keys Dev --max 1
  if [ "$(tr -d '\r' <"$work/.out")" = "xx=1" ]; then pass "after the first --max keys"; else fail "after the first --max keys" "$(cat "$work/.out")"; fi
  check_error "keys of a missing section" 1 "section Nope not found" ini -f dup.ini keys Nope
  { printf '[Many]\r\n'; for i in $(seq 1000); do printf 'key%d=%d\r\n' "$i" "$i"; done; } >many.ini
  k ini -f many.ini keys Many >"$work/.out" 2>"$work/.err"
  status=$?
  if [ "$status" = 0 ] && [ "$(tr -d '\r' <"$work/.out" | wc -l)" = 1000 ]; then pass "keys of exactly 1,000 keys"; else fail "keys of exactly 1,000 keys" "status $status: $(cat "$work/.err")"; fi
  # Past the library's buffers: 3,000 sections (28,000 bytes of names), and a
  # section of 7,000 lines (287,000 bytes).
  for i in $(seq 3000); do printf '[Section%04d]\r\nk%d=%d\r\n' "$i" "$i" "$i"; done >names.ini
  k ini -f names.ini sections >"$work/.out" 2>"$work/.err"
  status=$?
  if [ "$status" = 0 ] && [ "$(tr -d '\r' <"$work/.out" | wc -l)" = 3000 ] &&
     [ "$(tr -d '\r' <"$work/.out" | tail -1)" = Section3000 ]; then
    pass "sections lists 3,000 sections"
  else
    fail "sections lists 3,000 sections" "status $status: $(cat "$work/.err")"
  fi
  check "sections PREFIX past the buffer" "Section3000" ini -f names.ini sections Section300
  { printf '[Wide]\r\n'; for i in $(seq 7000); do printf 'key%05d=value-%05d-of-the-wide-section\r\n' "$i" "$i"; done; } >wide.ini
  k ini -f wide.ini keys Wide --max 10000 >"$work/.out" 2>"$work/.err"
  status=$?
  if [ "$status" = 0 ] && [ "$(tr -d '\r' <"$work/.out" | wc -l)" = 7000 ] &&
     [ "$(tr -d '\r' <"$work/.out" | tail -1)" = key07000=value-07000-of-the-wide-section ]; then
    pass "keys lists 7,000 keys of 287,000 bytes"
  else
    fail "keys lists 7,000 keys of 287,000 bytes" "status $status: $(cat "$work/.err")"
  fi
  # --format: JSON for any bytes the file holds, and shell assignments.
  printf '[Dev]\r\nquote=say "hi" \\ back\r\ntab=a\tb\r\nhigh=\xff\xfe\xc3\xa9\r\n[Net]\r\nport=5020\r\n' >fmt.ini
  json_is() {  # name, expected Python value, command...
    local name=$1 want=$2
    shift 2
    if k "$@" 2>"$work/.err" | /usr/bin/python3 -c 'import json, sys
got = json.loads(sys.stdin.buffer.read().decode("utf-8"))
sys.exit(0 if got == eval(sys.argv[1]) else 1)' "$want"; then pass "$name"; else fail "$name" "$(cat "$work/.err")"; fi
  }
  json_is "keys --format json" '{"quote": "say \"hi\" \\ back", "tab": "a\tb", "high": "\u00ff\u00fe\u00e9"}' \
    ini -f fmt.ini keys Dev --format json
  json_is "sections --format json" '["Dev", "Net"]' ini -f fmt.ini sections --format json
  json_is "list --format json" '{"Dev": {"quote": "say \"hi\" \\ back", "tab": "a\tb", "high": "\u00ff\u00fe\u00e9"}, "Net": {"port": "5020"}}' \
    ini list fmt.ini --format json
  json_is "list SECTION --format json" '{"port": "5020"}' ini list fmt.ini Net --format json
  check "list" "$(printf '[Dev]\nquote=say "hi" \\ back\ntab=a\tb\nhigh=\xff\xfe\xc3\xa9\n[Net]\nport=5020')" ini list fmt.ini
  sh_out=$(k ini list fmt.ini --format sh | tr -d '\r')
  # shellcheck disable=SC2154  # set by the eval
  if eval "$sh_out" && [ "${Dev_quote-}" = 'say "hi" \ back' ] && [ "${Net_port-}" = 5020 ]; then
    pass "list --format sh"
  else
    fail "list --format sh" "$sh_out"
  fi
  check "keys --format sh" "port='5020'" ini -f fmt.ini keys Net --format sh
  printf '[Dev]\r\nmy-key=1\r\n' >dash.ini
  check_error "--format sh needs shell names" 1 "shell variable name" ini -f dash.ini keys Dev --format=sh
  check_error "an unknown --format" 2 "lines, json or sh" ini -f fmt.ini sections --format xml
  ;;

writes)
  printf '[Sec]\r\nkey=old\r\n' >cfg.ini
  cp cfg.ini cfg.orig
  # Control bytes would make the file one that no command reads again.
  for byte in '\x1b' '\x01' '\x07' '\x08' '\x1f'; do
    check_error "set refuses the byte $byte" 1 "control byte" ini -f cfg.ini set Sec key "a$(printf '%b' "$byte")b"
  done
  check_error "set refuses a control byte in a key" 1 "control byte" ini -f cfg.ini set Sec "k$(printf '\x01')y" v
  printf 'a\001b\n' >ctl.in
  stdin=ctl.in check_error "set - refuses a control byte" 1 "control byte" ini -f cfg.ini set Sec key -
  check "and the file still reads" "old" ini -f cfg.ini get Sec key
  # With --file the section is the whole text: nothing beside the program.
  side="kwtest-$$-$RANDOM"
  check_error "--file with | in the section" 2 'no section name with "|"' ini -f cfg.ini set "$side|Sub" key new
  if [ -e "$exe_dir/$side" ]; then rm -f "$exe_dir/$side"; fail "nothing written beside the program"; else pass "nothing written beside the program"; fi
  absolute="$work/abs.ini"
  windows && absolute='C:\abs.ini'  # a word that begins with / is an option to CLI11 on Windows
  check_error "FILE|SECTION with an absolute path" 2 "file name beside the kwendel program" \
    ini set "$absolute|Sec" key v
  # "-" is no profile file.
  check_error "--file -" 2 "cannot be standard input" ini -f - set Sec key v
  if [ -e ./- ]; then fail "no file named -"; else pass "no file named -"; fi
  # One name, one file: a backslash is a folder separator for every command.
  mkdir back
  check "set with a backslash in --file" "" ini -f 'back\slash.ini' set Sec key v
  check "get of the same name" "v" ini -f 'back\slash.ini' get Sec key
  if [ -f back/slash.ini ]; then pass "the file is back/slash.ini"; else fail "the file is back/slash.ini" "$(ls -A)"; fi
  # A signal during a write: the write ends first, and no temporary file stays.
  if windows; then
    skip "SIGTERM during ini set" "strace cannot stop a Wine process at its fsync"
  elif ! command -v strace >/dev/null; then
    skip "SIGTERM during ini set" "strace is not installed"
  else
    for sig in TERM INT HUP; do
      printf '[Sec]\r\nkey=old\r\n' >sig.ini
      strace -f -o /dev/null -e trace=fsync,fdatasync -e inject=fsync,fdatasync:signal=SIG$sig:when=1 \
        "${run[@]}" ini -f sig.ini set Sec key new 2>/dev/null
      left=$(find . -maxdepth 1 -name '*kwtmp*')
      if [ -z "$left" ] && grep -q '^key=new' sig.ini; then
        pass "SIG$sig during ini set: the write ends whole"
      else
        rm -f .*kwtmp*
        fail "SIG$sig during ini set: the write ends whole" "left: $left; file: $(cat sig.ini)"
      fi
    done
  fi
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
hex decode --text 313233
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
