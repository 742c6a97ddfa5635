# Shared build helpers.
include(GoogleTest)

# The fixture every test requires: the source tree's data/ is recorded before the first test and
# checked after the last (tests/build).
set(KESTRUM_DATA_FIXTURE source_data_untouched)

# kestrum_require_sources(<target> <sources>...)
# A library whose glob found nothing is a misspelt or emptied folder, never an empty library.
function(kestrum_require_sources target)
  if(NOT ARGN)
    message(FATAL_ERROR "${target}: no sources found under ${CMAKE_CURRENT_SOURCE_DIR}/src (a misspelt folder, "
                        "or a library with nothing left in it: remove it from the build instead).")
  endif()
endfunction()

# kestrum_library(<target> [DEPS <targets>...])
# A shared library from the calling directory: sources in src/ (recursively), public headers in include/.
function(kestrum_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  kestrum_require_sources(${target} ${sources})
  add_library(${target} SHARED ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                       PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# kestrum_layer_check(<target> <step> ROOT <folder> LAYERS <folders>... INCLUDE_DIRS <folders>...
#                     [PUBLIC <folder> DOC <page>])
# The layer check (cmake/CheckLayers.cmake, which says what the arguments mean) as a build step,
# <step>, that <target> waits for: an include going up fails the build, named with its file. The
# step runs again when a file of the layers, the page or the check changes.
function(kestrum_layer_check target step)
  cmake_parse_arguments(ARG "" "ROOT;PUBLIC;DOC" "LAYERS;INCLUDE_DIRS" ${ARGN})
  set(check ${KESTRUM_SOURCE_ROOT}/cmake/CheckLayers.cmake)
  set(inputs ${check} ${ARG_DOC})
  foreach(layer IN LISTS ARG_LAYERS)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${ARG_ROOT}/${layer}/*.h ${ARG_ROOT}/${layer}/*.hpp
         ${ARG_ROOT}/${layer}/*.c ${ARG_ROOT}/${layer}/*.cpp ${ARG_ROOT}/${layer}/*.def)
    list(APPEND inputs ${files})
  endforeach()
  list(REMOVE_DUPLICATES inputs)
  # The lists stay one argument each: a ';' of a generator expression does not split a command.
  string(REPLACE ";" "$<SEMICOLON>" layers "${ARG_LAYERS}")
  string(REPLACE ";" "$<SEMICOLON>" folders "${ARG_INCLUDE_DIRS}")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${step}.passed)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${ARG_ROOT} -DLAYERS=${layers} -DINCLUDE_DIRS=${folders}
            -DPUBLIC=${ARG_PUBLIC} -DDOC=${ARG_DOC} -DSTAMP=${stamp} -P ${check}
    DEPENDS ${inputs}
    COMMENT "Checking the includes against the layers (${step})"
    VERBATIM)
  add_custom_target(${step} DEPENDS ${stamp})
  add_dependencies(${target} ${step})
endfunction()

# kestrum_test(<name> SOURCES <files>... [LIBS <targets>...] [TIMEOUT <s>] [LABELS <labels>...])
# One GoogleTest program. Labels in use: "solver" (cases that run CalculiX), "slow" (cases that take
# seconds under ASan). A slow program has each of its cases as its own CTest entry (a process of its
# own, listed when ctest runs, so a sanitizer build's slow start never fails the build): ctest spreads
# them over the cores, and TIMEOUT is per case (default 120 s). Any other program is one CTest entry
# that runs all its cases in one process, since starting a sanitized program takes about a second,
# more than most of its cases; TIMEOUT is then for the whole program (default 600 s). A single case
# runs with the program's --gtest_filter. Every process gets its own temporary configuration file
# and user folders, and so does every case within it (tests/support/test_main.cpp).
function(kestrum_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kestrum_test_support ${ARG_LIBS} GTest::gtest GTest::gmock)
  # In a unity build (CMAKE_UNITY_BUILD), up to 8 sources share one compile: nearly every program has
  # at most 8 and is one unit; the few larger ones are split so that their units compile side by side.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                                           UNITY_BUILD_BATCH_SIZE 8)
  set(environment "KESTRUM_SOURCE_DIR=${KESTRUM_SOURCE_ROOT};KESTRUM_BUILD_DIR=${CMAKE_BINARY_DIR}")
  if(NOT "slow" IN_LIST ARG_LABELS)
    if(NOT ARG_TIMEOUT OR ARG_TIMEOUT LESS 600)
      set(ARG_TIMEOUT 600)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}" ENVIRONMENT "${environment}"
                                            FIXTURES_REQUIRED ${KESTRUM_DATA_FIXTURE})
    return()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    TEST_LIST ${name}_CASES
    NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  # Lists (labels, environment) do not survive gtest_discover_tests' PROPERTIES, so they are set by a
  # script that ctest reads after the cases were listed.
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(WRITE ${script}
    "if(${name}_CASES)\n"
    "  set_tests_properties(\${${name}_CASES} PROPERTIES\n"
    "    LABELS \"${ARG_LABELS}\"\n"
    "    ENVIRONMENT \"${environment}\"\n"
    "    FIXTURES_REQUIRED ${KESTRUM_DATA_FIXTURE})\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
