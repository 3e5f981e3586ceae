# Shared by tools/run, tools/test, tools/fuzz and .ci/run: install what a fresh Debian 12 machine
# lacks, then configure and build a tree. Each command has a tree of its own, so that none
# rebuilds or reconfigures another's: tools/run the player's, build/ (where the README points);
# tools/test and tools/fuzz the sanitized one, build-test/; .ci/run the player's as CI checks it,
# build-ci/.

ZB_TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
ZB_BUILD="$ZB_TOP/build"
ZB_TEST_BUILD="$ZB_TOP/build-test"
ZB_CI_BUILD="$ZB_TOP/build-ci"
# Paths relative to the checkout, so that another clone hits the same compilation cache.
export CCACHE_BASEDIR="$ZB_TOP"
# The test binaries' precompiled headers come from the cache too (see zb_add_tests).
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros}
# A miss costs only the compile: without the depend mode every miss ran the preprocessor first,
# which doubled a cold build.
export CCACHE_DEPEND=${CCACHE_DEPEND:-1}

ZB_PACKAGES=(
  cmake ninja-build g++ ccache pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libmad0-dev libmp3lame-dev lame madplay python3-mutagen python3-numpy libvorbisidec-dev libogg-dev libexpat1-dev libsqlite3-dev
  sqlite3 sox ffmpeg vorbis-tools python3-pil icecast2 ezstream
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-wqy-microhei libpng-dev libjpeg62-turbo-dev libgif-dev libzip-dev
  libsdl2-dev libx11-dev xvfb xauth xdotool libsodium-dev libicu-dev
  clang-14 libclang-rt-14-dev lld-14
)

zb_install_packages() {
  local missing=()
  for p in "${ZB_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq || true
  $sudo apt-get install -y -qq "${missing[@]}"
}

# zb_configure TREE CC CXX OPTION...: configures TREE with those compilers and options. A tree
# configured with another compiler is configured again from scratch, as CMake cannot change a
# tree's compiler; the same compiler by another name (c++, g++-12, a ccache link) is the same
# compiler. What else a tree was given by hand (its build type, its generator) it keeps.
zb_configure() {
  local tree=$1 cc=$2 cxx=$3
  shift 3
  local cache="$tree/CMakeCache.txt" generator=(-G Ninja)
  if [ -f "$cache" ]; then
    local had
    had=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$cache")
    if [ "$(zb_real_compiler "$had")" != "$(zb_real_compiler "$cxx")" ]; then
      rm -rf "$cache" "$tree/CMakeFiles"
    else
      generator=()
    fi
  fi
  CC=$cc CXX=$cxx cmake -S "$ZB_TOP" -B "$tree" "${generator[@]}" "$@" >/dev/null
}

# The compiler a name stands for, through links and ccache's masquerade folder.
zb_real_compiler() {
  local path
  path=$(command -v "$1" 2>/dev/null) || path=$1
  path=$(readlink -f "$path" 2>/dev/null) || true
  if [ "$(basename "$path")" = ccache ]; then
    local name
    name=$(basename "$1")
    path=$(PATH=${PATH//\/usr\/lib\/ccache:/} command -v "$name" 2>/dev/null) || path=/usr/bin/$name
    path=$(readlink -f "$path" 2>/dev/null) || true
  fi
  echo "$path"
}

# zb_build_programs TREE ON|OFF: g++'s plain tree, built only as far as what tools/run runs (the
# target zb_programs: the player, the layer, the plug-ins, the Today item and the tools), with
# warnings as errors (ON, where CI builds it) or shown (OFF, a user's tools/run: a new compiler's
# warning must not keep the player from starting).
zb_build_programs() {
  local tree=$1 werror=$2
  zb_configure "$tree" gcc g++ -DZB_SANITIZE=OFF -DZB_LIBFUZZER=OFF -DZB_WERROR="$werror"
  cmake --build "$tree" -j "$(nproc)" --target zb_programs
}

# zb_build_sanitized: the tests' tree, build-test/, whole: clang's, with AddressSanitizer and
# UndefinedBehaviorSanitizer, its libraries carrying libFuzzer's coverage hooks, so that the tests
# and the fuzz targets (linked with libFuzzer) come from one build; a warning is an error there.
zb_build_sanitized() {
  zb_configure "$ZB_TEST_BUILD" clang-14 clang++-14 -DZB_SANITIZE=ON -DZB_LIBFUZZER=ON -DZB_WERROR=ON
  cmake --build "$ZB_TEST_BUILD" -j "$(nproc)"
}

# zb_test_tmpdir: points TMPDIR, where the tests make their devices, cards and scratch files, at
# a folder of the run's own on the RAM file system when that has room (a run holds up to some
# 2.5 GB there at once), and removes it when the calling script ends. A test run writes and syncs
# many small files, and on the disk each sync waited for it: the run took an eighth longer.
zb_test_tmpdir() {
  local shm=/dev/shm need=$((6 * 1024 * 1024 * 1024)) free
  [ -d "$shm" ] && [ -w "$shm" ] || return 0
  free=$(df --output=avail -B1 "$shm" 2>/dev/null | tail -1 | tr -d ' ')
  [ -n "$free" ] && [ "$free" -ge "$need" ] || return 0
  ZB_TEST_TMPDIR=$(mktemp -d "$shm/zonbrel-tests.XXXXXX") || return 0
  export TMPDIR=$ZB_TEST_TMPDIR
  trap 'rm -rf "$ZB_TEST_TMPDIR"' EXIT
}

# The failures of a CTest log, a few telling lines each: printed last, so that a long run's
# tail says what failed and where without the whole log.
zb_failure_recap() {
  local log=$1
  [ -f "$log" ] || return 0
  awk '
    /^[0-9]+\/[0-9]+ Testing: / { name = $3; n = 0; after = 0; running = ""; delete lines; next }
    /^\[ RUN      \]/ { running = $0 }
    /^\[       OK \]|^\[  FAILED  \]|^\[  SKIPPED \]/ { running = "" }
    /^Test Failed\.|^Test time-out|^Test Timeout/ {
      print "--- " name
      for (i = 0; i < n; ++i) print "    " substr(lines[i], 1, 300)
      if (running != "") print "    unfinished: " running
      next
    }
    after > 0 { --after; if (n < 16) lines[n++] = $0; next }
    /(Failure|FAILED  \]|ERROR: |runtime error|Timeout|watchdog|Segmentation|Aborted)/ {
      if (n < 16) lines[n++] = $0
      if ($0 ~ /Failure$/) after = 3
    }
  ' "$log"
}
