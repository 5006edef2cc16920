# The undo store's temporary file (4000 x 3000 picture) and a palette's worth
# of preference writes.
vox_add_bench(bench_app SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_app.cpp DEPS vox_app)
# A second start handing its file to the running program: the real program's
# whole run, and the channel's round trip alone.
vox_add_bench(bench_secondstart SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_secondstart.cpp DEPS vox_platform)
target_compile_definitions(bench_secondstart PRIVATE VOX_PROGRAM="$<TARGET_FILE:voxtrope>")
add_dependencies(bench_secondstart voxtrope)
