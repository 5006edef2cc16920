# Helpers shared by every folder's CMakeLists.txt.

# The folders under src/ (and tests/), in dependency order. A folder takes
# part in the build as soon as it has a CMakeLists.txt.
set(VOX_FOLDERS platform app palette picture convert effects model3d shapes3d
    stereo deform flag tools3d dialogs iphoto)

# vox_add_library(name SOURCES ... DEPS ...)
# A plain library of one folder: computations and platform code a test can
# drive without a window.
function(vox_add_library name)
  cmake_parse_arguments(L "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${L_DEPS})
endfunction()

# vox_add_windows(SOURCES ... DEPS ...)
# Window classes refer to each other freely (the palette owns the document,
# the picture window reads the palette, ...), so all of them live in the one
# library vox_windows; each folder adds its own windows here.
function(vox_add_windows)
  cmake_parse_arguments(W "" "" "SOURCES;DEPS" ${ARGN})
  # Absolute paths: automoc only scans headers it can place.
  list(TRANSFORM W_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  target_sources(vox_windows PRIVATE ${W_SOURCES})
  if(W_DEPS)
    target_link_libraries(vox_windows PUBLIC ${W_DEPS})
  endif()
endfunction()

# vox_add_test(name SOURCES ... DEPS ...)
# A GoogleTest executable. Its main() creates a QApplication, so window tests
# can run under the offscreen platform.
function(vox_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE vox_test_main ${T_DEPS})
  if(vox_windows IN_LIST T_DEPS)
    target_link_libraries(${name} PRIVATE vox_test_windows)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 300)
  vox_run_whole(${name} offscreen)
endfunction()

# vox_run_whole(name platform)
# ctest runs each test case in a process of its own; scripts/test also runs
# every test executable whole, all its cases in one process, with
# QT_QPA_PLATFORM set to `platform` (as its ctest cases have it). The list
# is written to <build>/tests/whole-runs.txt.
function(vox_run_whole name platform)
  set_property(GLOBAL APPEND PROPERTY VOX_WHOLE_RUNS "${platform}\t$<TARGET_FILE:${name}>")
endfunction()

# vox_add_bench(name SOURCES ... DEPS ...)
function(vox_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${B_DEPS})
endfunction()
