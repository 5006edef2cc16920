# One drag update of the selection tools: the overlay mask redrawn and the
# overlay composed at canvas size over a large document.
vox_add_bench(bench_picture
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_picture.cpp
  DEPS vox_picture)
