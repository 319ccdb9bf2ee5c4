#!/usr/bin/env bash
# Runs every test: native, native under AddressSanitizer and UndefinedBehaviorSanitizer,
# the Debian package, the 32-bit and 64-bit Windows DLLs under Wine, and the Linux
# builds for arm64 and armhf (under qemu-user, with their Debian packages) and i386. Installs what it needs when run as root with apt.
# Every build treats a warning in the project's own code as an error (KWENDEL_WERROR).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${KW_JOBS:-$(nproc 2>/dev/null || echo 2)}
# shellcheck source=scripts/deps.sh
. scripts/deps.sh
kw_install_deps test

status=0
summary=()
run() {  # name, build dir, cmake args...
  local name=$1 dir=$2
  shift 2
  echo "=== $name"
  if cmake -S "$root" -B "$dir" -DKWENDEL_WERROR=ON "$@" >"$dir.configure.log" 2>&1 &&
     cmake --build "$dir" -j"$jobs" >"$dir.build.log" 2>&1; then
    if (cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 900); then
      summary+=("PASS  $name")
    else
      summary+=("FAIL  $name (tests)"); status=1
    fi
  else
    tail -40 "$dir.build.log" "$dir.configure.log" 2>/dev/null
    summary+=("FAIL  $name (build)"); status=1
  fi
}

mkdir -p build-test
# The native build also compiles the benchmarks, so they keep building; it does not run them.
# Its compile database feeds the complexity check below.
run "native" build-test/native -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKWENDEL_BENCH=ON \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
# The Python package: the wheel around the native library, tested installed in a fresh venv.
echo "=== Python package"
if bash scripts/python-test.sh build-test/native; then
  summary+=("PASS  Python package (wheel, pytest against it installed, mypy --strict)")
else
  summary+=("FAIL  Python package"); status=1
fi
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run "native ASan+UBSan" build-test/sanitize -DCMAKE_BUILD_TYPE=Debug -DKWENDEL_SANITIZE=ON
# ThreadSanitizer over the calls that may run on any thread at once, and over
# the profile cache and its lock while threads write one file.
echo "=== native ThreadSanitizer"
tsan_options="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/scripts/tsan.supp"
if cmake -S "$root" -B build-test/tsan -DCMAKE_BUILD_TYPE=Debug -DKWENDEL_TSAN=ON -DKWENDEL_WERROR=ON >build-test/tsan.configure.log 2>&1 &&
   cmake --build build-test/tsan -j"$jobs" --target threads_test disk_posix_test >build-test/tsan.build.log 2>&1 &&
   TSAN_OPTIONS="$tsan_options" build-test/tsan/tests/threads_test &&
   TSAN_OPTIONS="$tsan_options" build-test/tsan/tests/disk_posix_test \
     --gtest_filter='DiskPosix.ManyThreads*:ParseCache.*'; then
  summary+=("PASS  native ThreadSanitizer (threads; the profile cache under writing threads)")
else
  tail -30 build-test/tsan.build.log; summary+=("FAIL  native ThreadSanitizer"); status=1
fi
# The sources are as clang-format lays them out (.clang-format at the top).
echo "=== format"
if git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run --Werror; then
  summary+=("PASS  format (clang-format)")
else
  summary+=("FAIL  format: run clang-format-14 -i on the files above"); status=1
fi
# No function in src/ or tools/ above clang-tidy's cognitive-complexity threshold
# (25), no source file there over 350 lines; the Windows-only sources through a
# MinGW compile database (build-test/native-mingw, configured only).
echo "=== complexity and file length"
if KW_JOBS=$jobs bash scripts/check-complexity.sh build-test/native; then
  summary+=("PASS  complexity (clang-tidy cognitive complexity <= 25) and files <= 350 lines")
else
  summary+=("FAIL  complexity or file length: see the list above"); status=1
fi
# A short run of every fuzz target on its seeds; a finding fails the run.
echo "=== fuzz smoke run"
if KW_WERROR=ON bash scripts/fuzz.sh "${KW_FUZZ_SECONDS:-20}"; then
  summary+=("PASS  fuzz smoke run (${KW_FUZZ_SECONDS:-20} s a target)")
else
  summary+=("FAIL  fuzz smoke run"); status=1
fi

# The Debian packages of a /usr build: contents, lintian with no error or warning,
# the version node and the library's needs, and hosts built from them unpacked
# (pkg-config with the multiarch folder, find_package, a C host built with gcc alone).
echo "=== Debian package"
if cmake -S "$root" -B build-test/usr -DCMAKE_BUILD_TYPE=Release -DKWENDEL_TESTS=OFF \
     -DKWENDEL_WERROR=ON -DCMAKE_INSTALL_PREFIX=/usr >build-test/usr.configure.log 2>&1 &&
   cmake --build build-test/usr -j"$jobs" >build-test/usr.build.log 2>&1 &&
   bash tests/consumer/consumer_test.sh build-test/usr "$root" deb; then
  summary+=("PASS  Debian packages (/usr prefix; lintian; pkg-config, find_package and gcc-only hosts)")
else
  tail -20 build-test/usr.build.log; summary+=("FAIL  Debian package"); status=1
fi

if kw_have_windows_tools; then
  export KW_WINEPREFIX="$root/build-test/wineprefix" KW_WINEARCH=win32
  scripts/wine-run.sh cmd /c exit >/dev/null 2>&1 || true  # make the prefix before tests run at once
  run "Windows DLL under Wine" build-test/win32 -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"
  # The stdcall form exports the same undecorated names; hosts built with its header
  # link through both import libraries and run.
  echo "=== Windows DLL, stdcall"
  if cmake -S "$root" -B build-test/win32-stdcall -DCMAKE_BUILD_TYPE=Release -DKWENDEL_TESTS=OFF \
       -DKWENDEL_WERROR=ON -DKWENDEL_STDCALL=ON -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null &&
     cmake --build build-test/win32-stdcall -j"$jobs" >/dev/null &&
     scripts/check-binary.sh build-test/win32-stdcall/Kwendel.dll exports/kwendel.exports \
       i686-w64-mingw32-objdump i686-w64-mingw32-nm &&
     bash tests/consumer/consumer_test.sh build-test/win32-stdcall "$root" windows; then
    summary+=("PASS  Windows DLL, stdcall (exports; MinGW and lld-link hosts)")
  else
    summary+=("FAIL  Windows DLL, stdcall"); status=1
  fi
  if kw_have_win64_tools; then
    export KW_WINEPREFIX="$root/build-test/wineprefix64" KW_WINEARCH=win64
    scripts/wine-run.sh cmd /c exit >/dev/null 2>&1 || true
    run "Windows DLL, 64-bit, under Wine" build-test/win64 -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake"
  else
    summary+=("SKIP  64-bit Windows DLL: install $(kw_windows_packages)"); status=1
  fi
  unset KW_WINEPREFIX KW_WINEARCH
else
  summary+=("SKIP  Windows DLL under Wine: install $(kw_windows_packages)")
  status=1
fi

# Linux on 64-bit and 32-bit ARM, each whole suite under qemu-user, and on 32-bit
# x86, run natively (cmake/linux-*.cmake); then the ARM Debian packages, unpacked,
# with hosts built by the cross compiler and run under qemu-user.
for target in aarch64 armhf i386; do
  if kw_have_cross_tools "$target"; then
    # arm64 runs on qemu's "max" processor, which has PMULL and Advanced SIMD:
    # the fast engines run, and their tests force the portable ones as well.
    cpu=; [ "$target" = aarch64 ] && cpu=max
    KW_QEMU_CPU=$cpu run "Linux $target" "build-test/$target" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/linux-$target.cmake"
  else
    summary+=("SKIP  Linux $target: install $KW_CROSS_PACKAGES"); status=1
  fi
done
for target in aarch64 armhf; do
  kw_have_cross_tools "$target" || continue
  echo "=== Debian packages, $target"
  dir=build-test/usr-$target
  if cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DKWENDEL_TESTS=OFF -DKWENDEL_WERROR=ON \
       -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_TOOLCHAIN_FILE="$root/cmake/linux-$target.cmake" \
       >"$dir.configure.log" 2>&1 &&
     cmake --build "$dir" -j"$jobs" >"$dir.build.log" 2>&1 &&
     bash tests/consumer/consumer_test.sh "$dir" "$root" deb; then
    summary+=("PASS  Debian packages, $target (lintian; hosts built by the cross compiler, run under qemu)")
  else
    tail -20 "$dir.build.log"; summary+=("FAIL  Debian packages, $target"); status=1
  fi
done

echo
echo "=== summary"
printf '%s\n' "${summary[@]}"
exit $status
