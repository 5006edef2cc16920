# The fuzz targets (fuzz_<name>.cpp, seeds in corpus_<name>/) and the
# libraries each one drives. Used by the fuzz build (fuzz/CMakeLists.txt)
# and by the corpus replay of the tests (tests/fuzz/CMakeLists.txt).
set(VOX_FUZZ_TARGETS 3dmf pict open ini)
set(VOX_FUZZ_DEPS_3dmf vox_3d)
set(VOX_FUZZ_DEPS_pict vox_platform)
set(VOX_FUZZ_DEPS_open vox_platform)
set(VOX_FUZZ_DEPS_ini vox_app)
