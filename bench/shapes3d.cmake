# The 3D text window's view and letter build, and one change of a cube face.
vox_add_bench(bench_shapes3d SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_shapes3d.cpp
  DEPS vox_shapes3d vox_resources)
