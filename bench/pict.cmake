# PICT encode and decode of a 4000 x 3000 picture (src/platform/formats/PictCodec).
vox_add_bench(bench_pict SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_pict.cpp DEPS vox_platform)
