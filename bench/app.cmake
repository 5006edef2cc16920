# The undo store's temporary file (4000 x 3000 picture) and a palette's worth
# of preference writes.
vox_add_bench(bench_app SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_app.cpp DEPS vox_app)
