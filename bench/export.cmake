# Export's encoders on a 4000 x 3000 picture: our PNG writer beside Qt's,
# JPEG and BMP, and the whole write of a PNG file.
vox_add_bench(bench_export SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_export.cpp DEPS vox_picture)
