# Shared by tools/run, tools/test and tools/fuzz: install what a fresh Debian 12 machine lacks,
# then configure and build the build tree, build/.

ZB_TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
ZB_BUILD="$ZB_TOP/build"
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

# zb_build ON|OFF|keep: the sanitized tree, the plain one, or the tree as it is; in each a warning
# is an error (ZB_WERROR). The sanitized tree is clang's, with AddressSanitizer and
# UndefinedBehaviorSanitizer, its libraries carrying libFuzzer's coverage hooks: the tests and the
# fuzz targets (linked with libFuzzer) come from one build. The plain tree is g++'s. A tree
# configured with the other compiler is configured again from scratch, as CMake cannot change a
# tree's compiler.
zb_build() {
  local sanitize=$1
  if [ "$sanitize" = keep ] && [ -f "$ZB_BUILD/CMakeCache.txt" ]; then
    cmake "$ZB_BUILD" -DZB_WERROR=ON >/dev/null
  else
    [ "$sanitize" = keep ] && sanitize=OFF
    local cc=gcc cxx=g++
    [ "$sanitize" = ON ] && cc=clang-14 cxx=clang++-14
    if [ -f "$ZB_BUILD/CMakeCache.txt" ] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*/$cxx\$" "$ZB_BUILD/CMakeCache.txt"; then
      rm -rf "$ZB_BUILD/CMakeCache.txt" "$ZB_BUILD/CMakeFiles"
    fi
    CC=$cc CXX=$cxx cmake -S "$ZB_TOP" -B "$ZB_BUILD" -G Ninja -DZB_SANITIZE="$sanitize" -DZB_LIBFUZZER="$sanitize" -DZB_WERROR=ON >/dev/null
  fi
  cmake --build "$ZB_BUILD" -j "$(nproc)"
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
