# Each header compiled on its own, twice in one translation unit: a header that leans on what
# its includers happened to include before it, or whose guard does not hold, fails here. Unity
# batches hide both (a batch-mate's includes reach the next file), and only a build with
# VELMIO_UNITY=OFF would show them otherwise. Built on request only (the test command's deep
# tier): `cmake --build DIR --target velmio_header_check`.
#
# Each header compiles with the usage requirements of the library it belongs to, so a core
# header reaching for Qt fails too. The core headers also see Qt's keyword macros as Qt defines
# them (the program's files include core headers after Qt's, without QT_NO_KEYWORDS when not in
# a batch), so a member named like one of them fails here rather than in a window file.
# At -O0: nothing of a lone header is emitted, and the optimiser would only add its start-up.
#
# Most of a lone header's compile is parsing the standard headers it includes. With
# VELMIO_TEST_PCH (the test command's choice where the compiler cache is cold) each group reads
# the standard headers its headers include from one precompiled header instead: half the CPU
# time, and only a missing standard include goes unseen; our own headers and Qt's are still read
# as each header includes them. Without it (a warm cache) every unit goes through the cache,
# which compiles again only the headers that changed or include one that did.

set(_velmio_header_check_dir ${PROJECT_BINARY_DIR}/header_check)

# velmio_header_group(NAME LINK_TARGET FOLDER...): one object library of the headers under the
# folders, compiled with LINK_TARGET's include paths, definitions and options.
function(velmio_header_group name link)
  set(_units)
  set(_std)
  foreach(_folder ${ARGN})
    file(GLOB_RECURSE _hdrs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${_folder}/*.h)
    foreach(_hdr ${_hdrs})
      # The standard headers the group includes: <name>, no extension, no folder.
      file(STRINGS ${_hdr} _lines REGEX "^#include <[a-z_0-9]+>")
      foreach(_line ${_lines})
        string(REGEX REPLACE "^#include (<[a-z_0-9]+>).*" "\\1" _inc "${_line}")
        list(APPEND _std ${_inc})
      endforeach()
      file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_hdr})
      set(_unit ${_velmio_header_check_dir}/${_rel}.cpp)
      # Written only when its text changes, so a configure run compiles nothing again.
      file(CONFIGURE OUTPUT ${_unit} CONTENT "#include \"${_rel}\"\n#include \"${_rel}\"\n")
      list(APPEND _units ${_unit})
    endforeach()
  endforeach()
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${_units})
  # Only the library's usage requirements, not a link: a link would build the libraries (and
  # their generated sources) first, most of a build.
  # Outside folders are system folders, as they are for the libraries: their warnings are not ours.
  set(_dirs $<TARGET_PROPERTY:${link},INTERFACE_INCLUDE_DIRECTORIES>)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_include_directories(${name} SYSTEM PRIVATE
    $<FILTER:${_dirs},EXCLUDE,^${PROJECT_SOURCE_DIR}$>)
  target_compile_definitions(${name} PRIVATE
    $<TARGET_PROPERTY:${link},INTERFACE_COMPILE_DEFINITIONS>)
  target_compile_options(${name} PRIVATE $<TARGET_PROPERTY:${link},INTERFACE_COMPILE_OPTIONS>)
  target_compile_options(${name} PRIVATE -O0)
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF AUTOMOC OFF)
  if(VELMIO_TEST_PCH)
    list(REMOVE_DUPLICATES _std)
    list(SORT _std)
    target_precompile_headers(${name} PRIVATE ${_std})
  endif()
  add_dependencies(velmio_header_check ${name})
endfunction()

add_custom_target(velmio_header_check)
# kelm_ui is the top of the core: its usage requirements hold every core library's and no Qt.
velmio_header_group(velmio_header_check_core kelm_ui kelm dizov)
target_compile_definitions(velmio_header_check_core PRIVATE slots= signals=public emit=)
velmio_header_group(velmio_header_check_platform velmio_platform platform)
velmio_header_group(velmio_header_check_app velmio_dev app)
target_compile_options(velmio_header_check_app PRIVATE -finput-charset=UTF-8)
