# Writes the CTest file of one test executable after each build: one CTest test per GoogleTest
# suite (each typed instance apart), run as one process with a suite filter. A process per test
# case paid the start-up of a sanitized executable (relocations, shadow memory, the leak scan at
# exit) about two thousand times per run.
# Inputs: EXE (the executable), OUT (the file to write), PREFIX (prepended to each suite name).
execute_process(COMMAND "${EXE}" --gtest_list_tests
  OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc TIMEOUT 120)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${_rc}):\n${_out}\n${_err}")
endif()
# Suite lines start at the margin and end the name with a dot; test lines are indented.
string(REGEX MATCHALL "(^|\n)[A-Za-z0-9_/]+\\." _suites "${_out}")
set(_text "")
foreach(_match IN LISTS _suites)
  string(STRIP "${_match}" _suite)
  string(REGEX REPLACE "\\.$" "" _suite "${_suite}")
  set(_name "${PREFIX}${_suite}")
  set(_props "ENVIRONMENT QT_QPA_PLATFORM=offscreen")
  # Suites named for threads exercise multi-threaded code: the ThreadSanitizer run picks them.
  if(_suite MATCHES "Threads")
    string(APPEND _props " LABELS threads")
  endif()
  string(APPEND _text "add_test([=[${_name}]=] [=[${EXE}]=] [=[--gtest_filter=${_suite}.*]=])\n"
    "set_tests_properties([=[${_name}]=] PROPERTIES ${_props})\n")
endforeach()
file(WRITE "${OUT}" "${_text}")
