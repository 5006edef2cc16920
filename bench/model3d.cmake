vox_add_bench(bench_model3d SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_model3d.cpp DEPS vox_model3d)
