vox_add_bench(bench_3d SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_3d.cpp DEPS vox_3d)
