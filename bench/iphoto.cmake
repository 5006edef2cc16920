# The iPhoto import: loading a generated album index of 100,000 pictures and
# 1,000 albums (about 50 MB), and listing an album of 1,000 pictures.
vox_add_bench(bench_iphoto SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_iphoto.cpp DEPS vox_iphoto)
