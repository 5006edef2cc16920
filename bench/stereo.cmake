# The stereogram on a 4000 x 3000 depth picture, whole picture selected.
vox_add_bench(bench_stereo
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_stereo.cpp
  DEPS vox_stereo vox_convert)
