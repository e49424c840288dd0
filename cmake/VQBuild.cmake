# Shared build settings and helpers for the subsystem libraries, programs and tests.

add_library(vq_build_flags INTERFACE)
target_compile_options(vq_build_flags INTERFACE -Wall -Wextra)
if(VQ_WERROR)
  target_compile_options(vq_build_flags INTERFACE -Werror)
endif()
if(VQ_SANITIZE)
  target_compile_options(vq_build_flags INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(vq_build_flags INTERFACE -fsanitize=address,undefined)
endif()
if(VQ_FUZZ)
  # Fuzz builds instrument every library for coverage (the fuzzer sees inside the
  # readers, not only the target's own file) and catch memory errors as they happen.
  target_compile_options(vq_build_flags INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(vq_build_flags INTERFACE -fsanitize=address,undefined)
endif()
target_include_directories(vq_build_flags INTERFACE ${CMAKE_SOURCE_DIR})
# Every file sees the same switches: inline code of the headers reads them.
if(VQ_PREFETCH)
  target_compile_definitions(vq_build_flags INTERFACE VQ_PREFETCH=1)
else()
  target_compile_definitions(vq_build_flags INTERFACE VQ_PREFETCH=0)
endif()
if(VQ_SANITIZE OR VQ_DEBUG_CHECKS)
  target_compile_definitions(vq_build_flags INTERFACE VQ_DEBUG_CHECKS=1)
endif()
if(VQ_LINE_TABLES_ONLY)
  # Sanitizer reports need function names, files and lines only; full debug information
  # of every local and type is most of the object files and of the link time. The option
  # comes after the build type's -g and so replaces it.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(vq_build_flags INTERFACE -gline-tables-only)
  else()
    target_compile_options(vq_build_flags INTERFACE -g1)
  endif()
endif()
if(VQ_LINKER)
  target_link_options(vq_build_flags INTERFACE -fuse-ld=${VQ_LINKER})
endif()

# The test framework's headers and the standard headers most tests use, compiled once
# per test program instead of once per test file.
set(VQ_TEST_PRECOMPILED_HEADERS <gtest/gtest.h> <algorithm> <filesystem> <fstream> <functional>
    <map> <memory> <string> <vector>)

# Classes register themselves with the class registry from static initialisers, so the
# subsystem libraries are linked whole: an object file that nothing names must still
# register its classes for creation by id.
function(vq_link_subsystems target scope)
  foreach(lib IN LISTS ARGN)
    target_link_libraries(${target} ${scope} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
endfunction()

# vq_add_subsystem(NAME vq_foundation DIRS a b c [DEPS ...] [LIBS ...])
# Builds one static library from every .cpp under the given folders of the current
# source directory (tests excluded).
function(vq_add_subsystem)
  cmake_parse_arguments(ARG "" "NAME" "DIRS;DEPS;LIBS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/tests/")
  add_library(${ARG_NAME} STATIC ${sources})
  if(VQ_UNITY)
    set_target_properties(${ARG_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VQ_UNITY_BATCH_SIZE})
  endif()
  target_link_libraries(${ARG_NAME} PUBLIC vq_build_flags ${ARG_LIBS})
  vq_link_subsystems(${ARG_NAME} PUBLIC ${ARG_DEPS})
endfunction()

# vq_add_tests(NAME foundation_tests DIR tests DEPS vq_foundation [LIBS ...]
#              [ALSO_WITHOUT_PREFETCH])
# vq_add_tests(NAME studio_gui_tests SOURCES a.cpp b.cpp WINDOWS TIMEOUT 120 DEPS ... [LIBS ...])
# A test program of every .cpp under DIR, or of the SOURCES named. WINDOWS: the tests
# drive real programs in a virtual X server each test starts for itself, so each is a
# CTest entry of its own, labelled "gui", that may take TIMEOUT seconds.
# ALSO_WITHOUT_PREFETCH registers the program a second time, as NAME.noprefetch, run with
# the cache prefetches turned off (VQ_PREFETCH=0 in its environment): the code that looks
# ahead must not be what makes its tests pass. (Without VQ_PREFETCH they are compiled out
# and the first run is that run.)
function(vq_add_tests)
  cmake_parse_arguments(ARG "WINDOWS;ALSO_WITHOUT_PREFETCH" "NAME;DIR;TIMEOUT" "SOURCES;DEPS;LIBS" ${ARGN})
  set(sources ${ARG_SOURCES})
  if(ARG_DIR)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
    list(APPEND sources ${found})
  endif()
  add_executable(${ARG_NAME} ${sources})
  if(VQ_PCH)
    target_precompile_headers(${ARG_NAME} PRIVATE ${VQ_TEST_PRECOMPILED_HEADERS})
  endif()
  # Each window test source keeps file-local helpers of the same names (the screen's
  # size, the waits), so those programs are compiled file by file.
  if(VQ_UNITY AND NOT ARG_WINDOWS)
    set_target_properties(${ARG_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VQ_UNITY_BATCH_SIZE})
  endif()
  target_link_libraries(${ARG_NAME} PRIVATE vq_build_flags GTest::gtest GTest::gtest_main ${ARG_LIBS})
  vq_link_subsystems(${ARG_NAME} PRIVATE ${ARG_DEPS})
  if(VQ_TESTS_O0)
    # The flag comes after the build type's -O2 and so replaces it.
    target_compile_options(${ARG_NAME} PRIVATE -O0)
  endif()
  set_target_properties(${ARG_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${ARG_NAME} PRIVATE
    VQ_CORPUS_DIR="${VQ_CORPUS_DIR}" VQ_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(ARG_WINDOWS)
    gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS gui)
  else()
    vq_register_test_shards(${ARG_NAME})
    if(ARG_ALSO_WITHOUT_PREFETCH AND VQ_PREFETCH)
      vq_register_test_shards(${ARG_NAME} SUFFIX .noprefetch ENVIRONMENT VQ_PREFETCH=0)
    endif()
  endif()
endfunction()

# Registers a test program with CTest as VQ_TEST_SHARDS entries NAME.shardI, each running
# the tests whose index modulo the count is I (the test framework's own sharding). Starting
# a sanitizer-built test program and setting up a suite's shared fixture cost more than
# most single tests, so one process per shard instead of one per test takes a fraction of
# the time; the shards still run side by side. With VQ_TEST_SHARDS 0 every test is an entry
# of its own (for picking tests with ctest -R; the programs in build/tests also take
# --gtest_filter). SUFFIX follows the program's name in the entries' names, ENVIRONMENT
# (VAR=value ...) is set for each run.
function(vq_register_test_shards target)
  cmake_parse_arguments(ARG "" "SUFFIX" "ENVIRONMENT" ${ARGN})
  set(name ${target}${ARG_SUFFIX})
  if(VQ_TEST_SHARDS GREATER 0)
    math(EXPR last "${VQ_TEST_SHARDS} - 1")
    foreach(index RANGE ${last})
      set(environment GTEST_TOTAL_SHARDS=${VQ_TEST_SHARDS} GTEST_SHARD_INDEX=${index} ${ARG_ENVIRONMENT})
      add_test(NAME ${name}.shard${index} COMMAND ${target})
      set_tests_properties(${name}.shard${index} PROPERTIES TIMEOUT 1500 ENVIRONMENT "${environment}")
    endforeach()
  elseif(ARG_ENVIRONMENT)
    gtest_discover_tests(${target} TEST_SUFFIX ${ARG_SUFFIX} DISCOVERY_TIMEOUT 60
                         PROPERTIES TIMEOUT 600 ENVIRONMENT "${ARG_ENVIRONMENT}")
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
  endif()
endfunction()

# vq_add_fuzz_target(NAME fuzz_archive SOURCE archive_fuzz.cpp DEPS vq_foundation
#                    [CORPUS dir])
# A libFuzzer target (LLVMFuzzerTestOneInput). With VQ_FUZZ (clang) it is built as a
# real fuzzer; otherwise it is built with a replay driver, and CTest replays every file
# of its seed corpus (fuzz/corpus/NAME by default) under the sanitizers.
function(vq_add_fuzz_target)
  cmake_parse_arguments(ARG "" "NAME;SOURCE;CORPUS" "DEPS;LIBS" ${ARGN})
  if(NOT ARG_CORPUS)
    set(ARG_CORPUS ${CMAKE_SOURCE_DIR}/fuzz/corpus/${ARG_NAME})
  endif()
  if(VQ_FUZZ)
    add_executable(${ARG_NAME} ${ARG_SOURCE})
    target_compile_options(${ARG_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_options(${ARG_NAME} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${ARG_NAME} ${ARG_SOURCE} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
    add_test(NAME ${ARG_NAME}.replay COMMAND ${ARG_NAME} ${ARG_CORPUS})
    set_tests_properties(${ARG_NAME}.replay PROPERTIES TIMEOUT 900)
  endif()
  target_link_libraries(${ARG_NAME} PRIVATE vq_build_flags ${ARG_LIBS})
  vq_link_subsystems(${ARG_NAME} PRIVATE ${ARG_DEPS})
  set_target_properties(${ARG_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

# vq_add_benchmark(NAME bench_x SOURCES a.cpp ... DEPS ... [LIBS ...])
function(vq_add_benchmark)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE vq_build_flags benchmark::benchmark ${ARG_LIBS})
  vq_link_subsystems(${ARG_NAME} PRIVATE ${ARG_DEPS})
  target_compile_definitions(${ARG_NAME} PRIVATE VQ_CORPUS_DIR="${VQ_CORPUS_DIR}")
  set_target_properties(${ARG_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# Test movies made at build time: each source (an ActionScript file for as2c, a movie
# description for swfbuild) becomes OUTPUT_DIR/<name>.swf, remade when the source or any
# of DEPENDS changes; the movies are appended to the list named by VARIABLE.
function(vq_add_test_movies)
  cmake_parse_arguments(ARG "" "TOOL;OUTPUT_DIR;VARIABLE" "SOURCES;DEPENDS" ${ARGN})
  set(movies ${${ARG_VARIABLE}})
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(name ${source} NAME_WE)
    set(movie ${ARG_OUTPUT_DIR}/${name}.swf)
    add_custom_command(OUTPUT ${movie}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${ARG_OUTPUT_DIR}
      COMMAND ${ARG_TOOL} -o ${movie} ${source}
      DEPENDS ${ARG_TOOL} ${source} ${ARG_DEPENDS}
      COMMENT "Making the test movie ${name}"
      VERBATIM)
    list(APPEND movies ${movie})
  endforeach()
  set(${ARG_VARIABLE} ${movies} PARENT_SCOPE)
endfunction()

# Resource modules compiled into the programs (resources/).
include(${CMAKE_CURRENT_LIST_DIR}/VQResourceModule.cmake)
