# The deform editor: one deform of a large selection, one drag update of the
# tile marking, one key step (each with its redraw at 800 x 600), and the
# DXF drawing of the grid.
vox_add_bench(bench_deform SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_deform.cpp DEPS vox_deform vox_resources)
