# The sanitizer and fuzz stages' builds, sourced by tools/ci/sanitized-tests
# and tools/ci/fuzz-slices. instrumented_build builds what the stages run
# (nothing when it is up to date) and sets build_dir.
#
# Both stages share one clang build in build-asan/: AddressSanitizer,
# UndefinedBehaviorSanitizer and libFuzzer's coverage, the headless
# libraries, their tests and the fuzz targets. (A second build, the windows'
# sanitized suite made with the default compiler, took CI past half an hour
# even on 8 cores: run it by hand with -DLEXMERE_SANITIZE=ON when the
# windows' code changes much.)
instrumented_build() {
  build_dir=build-asan
  LEXMERE_BUILD_DIR=$build_dir LEXMERE_CMAKE_ARGS="-DLEXMERE_BENCH=OFF -DLEXMERE_PCH=ON -DLEXMERE_LINE_TABLES=ON \
-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DLEXMERE_FUZZ=ON -DLEXMERE_GUI=OFF" tools/setup.sh
}
