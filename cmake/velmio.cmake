# One library target per source folder; the files of a folder are found by glob so that adding a
# file needs no edit here.
function(velmio_library name folder)
  file(GLOB _srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  file(GLOB _hdrs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  if(_srcs)
    add_library(${name} STATIC ${_srcs} ${_hdrs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# One GoogleTest executable per library folder, discovered per test case. Test suites whose name
# contains "Threads" exercise multi-threaded code: they carry the CTest label "threads" so that the
# ThreadSanitizer build can run just them.
function(velmio_tests folder)
  string(REPLACE "/" "_" _name ${folder})
  file(GLOB _srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(test_${_name} ${_srcs})
  target_link_libraries(test_${_name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main)
  target_compile_definitions(test_${_name} PRIVATE
    VELMIO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELMIO_TEST_DIR="${PROJECT_SOURCE_DIR}/tests/${folder}")
  gtest_discover_tests(test_${_name}
    TEST_FILTER "*Threads*"
    PROPERTIES LABELS "threads" ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
  gtest_discover_tests(test_${_name}
    TEST_FILTER "-*Threads*"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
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
