vox_add_bench(bench_gel SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_gel.cpp DEPS vox_effects)
