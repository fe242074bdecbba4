# The sanitizer and fuzz stages' builds, sourced by tools/ci/sanitized-tests
# and tools/ci/fuzz-slices. instrumented_build STAGE (sanitized or fuzz)
# builds what the stage runs (nothing when it is up to date) and sets
# build_dir.
#
# On a machine of fewer than 8 cores both stages share one clang build in
# build-asan/: AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's
# coverage, the headless libraries, their tests and the fuzz targets. On 8
# cores or more the sanitized suite, windows included, is built with the
# default compiler in build-asan/ and the fuzz targets alone with clang in
# build-fuzz/.
instrumented_build() {
  local args="-DLEXMERE_BENCH=OFF -DLEXMERE_PCH=ON -DLEXMERE_LINE_TABLES=ON"
  local clang="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++"
  if (($(nproc) < 8)); then
    build_dir=build-asan
    args+=" $clang -DLEXMERE_FUZZ=ON -DLEXMERE_GUI=OFF"
  elif [ "$1" = sanitized ]; then
    build_dir=build-asan
    args+=" -DLEXMERE_SANITIZE=ON"
  else
    build_dir=build-fuzz
    args+=" $clang -DLEXMERE_FUZZ=ON -DLEXMERE_GUI=OFF -DLEXMERE_TESTS=OFF"
  fi
  LEXMERE_BUILD_DIR=$build_dir LEXMERE_CMAKE_ARGS="$args" tools/setup.sh
}
