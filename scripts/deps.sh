# Debian packages the builds and tests need; sourced by the other scripts.
# libgtest-dev is the native GoogleTest; googletest its sources, which the Windows builds compile.
KW_NATIVE_PACKAGES="g++ cmake make libgtest-dev googletest libbenchmark-dev pkg-config dpkg-dev file
  libcli11-dev scdoc man-db e2fsprogs strace acl"
# Both MinGW-w64 targets, Wine for both (wine64 runs the x64 DLL), and llvm-dlltool,
# lld-link and clang for the MSVC-style import library and its test host.
KW_WINDOWS_PACKAGES="g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix mingw-w64-tools
  binutils-mingw-w64-i686 binutils-mingw-w64-x86-64 wine wine32:i386 wine64 llvm lld clang-14"
KW_DESKTOP_PACKAGES="xvfb xauth xclip"
# clang and libFuzzer for the fuzzers; clang-format and clang-tidy for the format and complexity checks.
KW_FUZZ_PACKAGES="clang-14 clang-format-14 clang-tidy-14 libfuzzer-14-dev libclang-rt-14-dev"
KW_BENCH_PACKAGES="libbenchmark-dev libboost-dev libinih-dev libsimpleini-dev pkg-config xxd time"
# Debian's Python for the package in python/: the wheel, its tests and the benchmarks.
KW_PYTHON_PACKAGES="python3-venv python3-pytest python3-crcmod mypy python3-build python3-setuptools
  python3-wheel python3-pip"
# The Linux cross builds: arm64 and armhf run under qemu-user, i386 (built by
# the i686 cross compiler: g++-multilib conflicts with the ARM ones) natively
# with the 32-bit C library of libc6-i386.
KW_CROSS_PACKAGES="g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-i686-linux-gnu libc6-i386
  qemu-user"
# Debian's package checker, which the Debian packages must pass.
KW_PACKAGE_PACKAGES="lintian"

kw_windows_packages() { echo $KW_WINDOWS_PACKAGES; }

kw_have_windows_tools() {
  command -v i686-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null &&
    command -v llvm-dlltool >/dev/null && command -v lld-link >/dev/null && command -v clang-14 >/dev/null
}

kw_have_win64_tools() {
  command -v x86_64-w64-mingw32-g++-posix >/dev/null && [ -x /usr/lib/wine/wine64 ]
}

kw_have_cross_tools() {  # aarch64 | armhf | i386
  case "$1" in
    aarch64) command -v aarch64-linux-gnu-g++ >/dev/null && command -v qemu-aarch64 >/dev/null ;;
    armhf) command -v arm-linux-gnueabihf-g++ >/dev/null && command -v qemu-arm >/dev/null ;;
    i386) command -v i686-linux-gnu-g++ >/dev/null && [ -e /lib/ld-linux.so.2 ] ;;
  esac
}

kw_missing() {  # prints the packages of $@ that are not installed
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

kw_install_deps() {  # test | bench | demo
  local want="$KW_NATIVE_PACKAGES $KW_DESKTOP_PACKAGES"
  case "$1" in
    bench) want="$KW_NATIVE_PACKAGES $KW_BENCH_PACKAGES $KW_PYTHON_PACKAGES" ;;
    test) want="$want $KW_BENCH_PACKAGES $KW_FUZZ_PACKAGES $KW_PACKAGE_PACKAGES $KW_WINDOWS_PACKAGES $KW_PYTHON_PACKAGES $KW_CROSS_PACKAGES" ;;
    *) want="$want $KW_WINDOWS_PACKAGES" ;;
  esac
  # shellcheck disable=SC2086
  local missing
  missing=$(kw_missing $want | tr '\n' ' ')
  [ -z "${missing// /}" ] && return 0
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    echo "installing: $missing"
    case "$missing" in *:i386*) dpkg --add-architecture i386 ;; esac
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends $missing >/dev/null ||
      echo "apt-get could not install: $missing"
  else
    echo "missing packages: $missing"
    echo "install them with: sudo dpkg --add-architecture i386 && sudo apt-get update &&" \
         "sudo apt-get install --no-install-recommends $missing"
    echo "(without the Windows packages only the native tests run)"
  fi
}
