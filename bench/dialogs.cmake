# Image Size: scaling a 4000 x 3000 picture to 2000 x 1500, alone and with
# the undo copy that OK keeps.
vox_add_bench(bench_dialogs SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_dialogs.cpp DEPS vox_dialogs)
