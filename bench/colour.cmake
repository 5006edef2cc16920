# The colour step of Open alone (ColourToSrgb) on a 4000 x 3000 picture:
# Display P3 as an ICC profile and as CICP, PNG's gamma, a CMYK profile.
pkg_check_modules(BENCH_LCMS2 REQUIRED IMPORTED_TARGET lcms2)
vox_add_bench(bench_colour SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_colour.cpp
              DEPS vox_platform PkgConfig::BENCH_LCMS2)
