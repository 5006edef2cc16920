# The stereo-pair tools: one folder-batch pass on two 1920 x 1080 frames and
# the shutter-glasses interlace of a 4000 x 3000 pair.
vox_add_bench(bench_stereopairs
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_stereopairs.cpp
  DEPS vox_stereo vox_convert vox_picture)
