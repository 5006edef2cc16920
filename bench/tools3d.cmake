vox_add_bench(bench_tools3d SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_tools3d.cpp DEPS vox_windows vox_tools3d)
