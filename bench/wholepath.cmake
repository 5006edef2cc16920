# The whole path of Open, Convert, Save and Export as the user waits for it,
# through the real palette and picture window on a 4000 x 3000 picture, with
# the longest time the interface thread was blocked.
vox_add_bench(bench_wholepath SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_wholepath.cpp DEPS vox_windows vox_app)
