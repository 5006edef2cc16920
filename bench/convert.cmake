# The 2D effects of the conversion run on a 4000 x 3000 picture, with
# ImageMagick's time for the nearest operations beside them.
vox_add_bench(bench_convert
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_convert.cpp
  DEPS vox_convert)
