# One library target per source folder; the files of a folder are found by glob so that adding a
# file needs no edit here.
function(velmio_library name folder)
  file(GLOB _srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  file(GLOB _hdrs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  if(_srcs)
    # A build of the threaded tests alone compiles only the libraries they link.
    set(_exclude)
    if(VELMIO_TESTS_THREADS_ONLY)
      set(_exclude EXCLUDE_FROM_ALL)
    endif()
    add_library(${name} STATIC ${_exclude} ${_srcs} ${_hdrs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
    # Unity batches: a batch parses the shared headers once for several files, which roughly
    # halves a cold build; a change of one file compiles its whole batch again.
    if(VELMIO_UNITY AND folder IN_LIST VELMIO_UNITY_FOLDERS)
      set_target_properties(${name} PROPERTIES UNITY_BUILD ON
                            UNITY_BUILD_BATCH_SIZE ${VELMIO_UNITY_BATCH})
      # GCC reports file-local types used in a member only outside the main file, and in a batch
      # every source file is an included one.
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
      endif()
      # Files with kernels for several instruction sets keep their own translation unit: their
      # forced-inline vector helpers must be instantiated only under their own target attributes.
      foreach(_src ${_srcs})
        file(STRINGS ${_src} _isa REGEX "__attribute__\\(\\(target\\(")
        if(_isa)
          set_source_files_properties(${_src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
      endforeach()
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# The compile options every test file shares, so that one precompiled header fits them all.
function(velmio_test_options target)
  # Test files are most of a cold build's compile time. Under the address sanitizer they compile
  # at -O0, a third less than at -O1; their run time grows far less, since the libraries under test
  # keep the build type's level. The ThreadSanitizer build keeps -O1 (its run time not measured).
  if(VELMIO_SANITIZE MATCHES "thread")
    target_compile_options(${target} PRIVATE -O1)
  else()
    target_compile_options(${target} PRIVATE -O0)
  endif()
  # The undefined-behaviour checks cost a test file 40 % of its compile time; the libraries
  # under test keep them, the test code itself keeps the address checks.
  if(VELMIO_SANITIZE MATCHES "undefined")
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
  if(VELMIO_TEST_PCH)
    # Qt asks for position-independent code; all test files take it so that they share one
    # precompiled header. -fpch-preprocess and the sloppiness let ccache cache files built with it.
    target_compile_options(${target} PRIVATE -fPIC -fpch-preprocess)
    if(CCACHE_PROGRAM)
      set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
        "env;CCACHE_SLOPPINESS=pch_defines,time_macros;${CCACHE_PROGRAM}")
    endif()
  endif()
endfunction()

# The precompiled header of the tests: GoogleTest and the standard headers most test files
# include, parsed once for all test executables instead of once a file. Only headers that never
# change with our sources go in, so an edit of ours never rebuilds it.
function(velmio_test_pch)
  if(TARGET velmio_test_pch)
    return()
  endif()
  set(_src ${PROJECT_BINARY_DIR}/velmio_test_pch.cpp)
  file(CONFIGURE OUTPUT ${_src} CONTENT "// The host of the tests' precompiled header.\n")
  add_library(velmio_test_pch OBJECT ${_src})
  if(VELMIO_TESTS_THREADS_ONLY)
    set_target_properties(velmio_test_pch PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  velmio_test_options(velmio_test_pch)
  target_link_libraries(velmio_test_pch PRIVATE GTest::gtest)
  target_precompile_headers(velmio_test_pch PRIVATE <gtest/gtest.h> <algorithm> <atomic>
    <cmath> <cstdint> <cstdlib> <cstring> <filesystem> <fstream> <functional> <memory> <random>
    <set> <sstream> <string> <thread> <vector>)
endfunction()

# Test files (under tests/) that compile alone in a unity build, one reason each (none today).
# Every other test file keeps its file-local names (helpers, fixtures, using-declarations,
# aliases, macros) unique in its folder, which scripts/unity_names.py checks before the build; a
# file listed here is skipped.
set(VELMIO_TEST_UNITY_ALONE)

# One GoogleTest executable per library folder, one CTest test per suite. Test suites whose name
# contains "Threads" exercise multi-threaded code: they carry the CTest label "threads" so that the
# ThreadSanitizer build can run just them. With VELMIO_TESTS_THREADS_ONLY an executable holds
# only the test files that define such a suite, so that build compiles nothing else.
function(velmio_tests folder)
  string(REPLACE "/" "_" _name ${folder})
  file(GLOB _srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp)
  # The program's tests mirror its rooms (tests/app/frame, ...), shared fixtures above them.
  if(folder STREQUAL "app")
    file(GLOB _room_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*/*.cpp)
    list(APPEND _srcs ${_room_srcs})
  endif()
  if(VELMIO_TESTS_THREADS_ONLY)
    # Which files hold such suites is read at configure time: an edit of any test file
    # configures again.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_srcs})
    # Files without any test are shared helpers of the folder's tests: keep them too.
    set(_threaded)
    set(_helpers)
    foreach(_src ${_srcs})
      file(STRINGS ${_src} _hits REGEX "^[ \t]*(TYPED_)?TEST(_F|_P)?\\([ \t]*[A-Za-z0-9_]*Threads")
      file(STRINGS ${_src} _any REGEX "^[ \t]*(TYPED_)?TEST(_F|_P)?\\(")
      if(_hits)
        list(APPEND _threaded ${_src})
      elseif(NOT _any)
        list(APPEND _helpers ${_src})
      endif()
    endforeach()
    set(_srcs)
    if(_threaded)
      set(_srcs ${_threaded} ${_helpers})
    endif()
  endif()
  if(NOT _srcs)
    return()
  endif()
  add_executable(test_${_name} ${_srcs})
  velmio_test_options(test_${_name})
  # Files that include vector kernels keep -O1: the kernels' helpers call instruction-set builtins
  # that compile only once inlined into a function built for that set, and -O0 inlines no lambda.
  # They skip the shared header, which is built at the other level.
  foreach(_src ${_srcs})
    file(STRINGS ${_src} _simd REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"]*_simd\\.h\"")
    if(_simd)
      set_source_files_properties(${_src} PROPERTIES
        COMPILE_OPTIONS -O1 SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  # Unity batches of test files: most of a test file's compile time is parsing the headers it
  # shares with its neighbours. Files with their own compile options (below) stay alone.
  if(VELMIO_UNITY)
    set_target_properties(test_${_name} PROPERTIES UNITY_BUILD ON
                          UNITY_BUILD_BATCH_SIZE ${VELMIO_TEST_UNITY_BATCH})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(test_${_name} PRIVATE -Wno-subobject-linkage)
    endif()
    # Qt's keyword macros (slots, emit, ...) would rewrite members of that name in our headers
    # included later in the batch; the tests use none of them.
    target_compile_definitions(test_${_name} PRIVATE QT_NO_KEYWORDS)
    foreach(_src ${_srcs})
      file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR}/tests ${_src})
      if(_rel IN_LIST VELMIO_TEST_UNITY_ALONE)
        set_source_files_properties(${_src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endif()
  set(_libs ${ARGN})
  if(VELMIO_TESTS_THREADS_ONLY)
    # The threaded test files drive the core alone, so that build does not compile the platform
    # layer's Qt code for them.
    list(REMOVE_ITEM _libs velmio_platform)
  endif()
  target_link_libraries(test_${_name} PRIVATE ${_libs} GTest::gtest GTest::gtest_main)
  if(VELMIO_TEST_PCH)
    velmio_test_pch()
    target_precompile_headers(test_${_name} REUSE_FROM velmio_test_pch)
  endif()
  target_compile_definitions(test_${_name} PRIVATE
    VELMIO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELMIO_TEST_DIR="${PROJECT_SOURCE_DIR}/tests/${folder}")
  # Eight suites a process (each suite sets up the process state it needs, the application's too).
  set(_chunk 8)
  # Without position independence the loader has no relative relocations to apply at each start
  # (over a million in a sanitized test executable). ThreadSanitizer keeps the default.
  if(NOT VELMIO_SANITIZE MATCHES "thread")
    target_link_options(test_${_name} PRIVATE -no-pie)
  endif()
  # The suites are listed after each build (see velmio_suites.cmake); CTest reads the list
  # through an include file that stands in a failing test while the executable is not built.
  set(_tests ${CMAKE_CURRENT_BINARY_DIR}/test_${_name}_suites.cmake)
  set(_include ${CMAKE_CURRENT_BINARY_DIR}/test_${_name}_include.cmake)
  # The window tests (VELMIO_WINDOW_TESTS) carry the label "window": the test command's essential
  # tier leaves them out of the sanitizer build and run, its deep tier runs them there.
  set(_label "")
  set(_placeholder_label "")
  if(folder IN_LIST VELMIO_WINDOW_TESTS)
    set(_label window)
    set(_placeholder_label "\n  set_tests_properties(test_${_name}_NOT_BUILT PROPERTIES LABELS window)")
  else()
    set_property(GLOBAL APPEND PROPERTY VELMIO_ESSENTIAL_TESTS test_${_name})
  endif()
  add_custom_command(TARGET test_${_name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:test_${_name}> -D OUT=${_tests}
      -D PREFIX=${_name}. -D CHUNK=${_chunk} -D LABEL=${_label}
      -P ${PROJECT_SOURCE_DIR}/cmake/velmio_suites.cmake
    BYPRODUCTS ${_tests} VERBATIM)
  file(WRITE ${_include}
    "if(EXISTS [=[${_tests}]=])\n  include([=[${_tests}]=])\nelse()\n"
    "  add_test(test_${_name}_NOT_BUILT test_${_name}_NOT_BUILT)${_placeholder_label}\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
endfunction()

# One Google Benchmark executable per library folder, built from bench/<name>_*.cpp.
function(velmio_bench name)
  file(GLOB _srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/${name}_*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(bench_${name} ${_srcs} ${PROJECT_SOURCE_DIR}/bench/bench_main.cpp)
  target_link_libraries(bench_${name} PRIVATE ${ARGN} benchmark::benchmark)
  target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
endfunction()
