# The whole path of Open, Convert, Save and Export as the user waits for it,
# through the real palette and picture window on a 4000 x 3000 picture, with
# the longest time the interface thread was blocked. Beside each format's
# Open, its library's decode alone (the floor): libspng, libtiff,
# libwebp, TurboJPEG, libheif and libjxl.
pkg_check_modules(BENCH_CODECS REQUIRED IMPORTED_TARGET spng libtiff-4 libwebp libturbojpeg libheif libjxl libjxl_threads lcms2)
vox_add_bench(bench_wholepath SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_wholepath.cpp
              DEPS vox_windows vox_app PkgConfig::BENCH_CODECS)
