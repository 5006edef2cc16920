# The TIFF reader on a 4000 x 3000 photo-like picture (LZW and uncompressed,
# as libtiff-based programs write them) beside libtiff's own decode alone.
vox_add_bench(bench_tiff SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_tiff.cpp DEPS vox_platform PkgConfig::LIBTIFF)
