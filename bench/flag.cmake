# The animated flag: eleven cloth steps, one whole timer tick (steps, mesh
# copy and an 800 x 600 render) and the opening of the scene.
vox_add_bench(bench_flag SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_flag.cpp DEPS vox_flag vox_3d)
target_compile_definitions(bench_flag PRIVATE VOX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# Appending one 800 x 600 flag frame to the movie (conversion and encoding).
vox_add_bench(bench_movie SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_movie.cpp DEPS vox_flag vox_3d vox_platform)
target_compile_definitions(bench_movie PRIVATE VOX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
