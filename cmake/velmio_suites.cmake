# Writes the CTest file of one test executable after each build. A process per test case paid the
# start-up of a sanitized executable (relocations, shadow memory, the leak scan at exit) thousands of
# times per run, and a process per suite still about a quarter of the test stage; so CHUNK
# consecutive suites share one process, named by their suites joined with "+" (so that
# `ctest -R Suite` still finds a suite). Suites named for threads run alone: the ThreadSanitizer
# run picks them by their label.
# Inputs: EXE (the executable), OUT (the file to write), PREFIX (prepended to each name),
# CHUNK (suites per process; 1 where the executable's suites are not independent of each other),
# LABEL (a label every entry carries besides its own, or empty).
execute_process(COMMAND "${EXE}" --gtest_list_tests
  OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc TIMEOUT 120)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${_rc}):\n${_out}\n${_err}")
endif()
if(NOT CHUNK)
  set(CHUNK 1)
endif()
# Suite lines start at the margin and end the name with a dot; test lines are indented.
string(REGEX MATCHALL "(^|\n)[A-Za-z0-9_/]+\\." _suites "${_out}")
set(_text "")
set(_group "")
function(velmio_suites_entry suites labels)
  list(JOIN suites "+" _joined)
  list(TRANSFORM suites APPEND ".*")
  list(JOIN suites ":" _filter)
  set(_props "ENVIRONMENT QT_QPA_PLATFORM=offscreen")
  list(LENGTH suites _count)
  if(_count GREATER 1)
    # Several suites' time under one entry: more than the test command's default limit.
    string(APPEND _props " TIMEOUT 900")
  endif()
  if(LABEL)
    list(APPEND labels ${LABEL})
  endif()
  if(labels)
    list(JOIN labels ";" _labels)
    string(APPEND _props " LABELS [==[${_labels}]==]")
  endif()
  set(_name "${PREFIX}${_joined}")
  string(APPEND _text "add_test([=[${_name}]=] [=[${EXE}]=] [=[--gtest_filter=${_filter}]=])\n"
    "set_tests_properties([=[${_name}]=] PROPERTIES ${_props})\n")
  set(_text "${_text}" PARENT_SCOPE)
endfunction()
foreach(_match IN LISTS _suites)
  string(STRIP "${_match}" _suite)
  string(REGEX REPLACE "\\.$" "" _suite "${_suite}")
  if(_suite MATCHES "Threads")
    velmio_suites_entry("${_suite}" threads)
  else()
    list(APPEND _group "${_suite}")
    list(LENGTH _group _count)
    if(_count GREATER_EQUAL CHUNK)
      velmio_suites_entry("${_group}" "")
      set(_group "")
    endif()
  endif()
endforeach()
if(_group)
  velmio_suites_entry("${_group}" "")
endif()
file(WRITE "${OUT}" "${_text}")
