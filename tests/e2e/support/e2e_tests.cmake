# Test programs that drive the built engine library (registered with regsvr)
# and ctest entries for them. Unlike tolvarine_add_tests, one program may give
# several entries (a gtest filter each), so that its long runs go side by side;
# each entry still gets its own registry, data and temporary folders. Test
# scripts that drive the real program get the same folders.
include_guard(GLOBAL)

# e2e_add_program(target SOURCES files... [LIBS libs...] [OWN_MAIN])
# OWN_MAIN: the sources bring their own main (else GoogleTest's).
function(e2e_add_program target)
  cmake_parse_arguments(P "OWN_MAIN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${P_SOURCES})
  if(NOT P_OWN_MAIN)
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
  endif()
  target_link_libraries(${target} PRIVATE e2e_support ${P_LIBS} GTest::gtest Threads::Threads)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  add_dependencies(${target} TolvarineStream regsvr)
endfunction()

# e2e_add_test(name PROGRAM target [FILTER gtest-filter] [TIMEOUT s] [LABELS labels...])
function(e2e_add_test name)
  cmake_parse_arguments(T "" "PROGRAM;FILTER;TIMEOUT" "LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(arguments)
  if(T_FILTER)
    set(arguments --gtest_filter=${T_FILTER})
  endif()
  add_test(NAME ${name} COMMAND ${T_PROGRAM} ${arguments})
  set(home ${CMAKE_BINARY_DIR}/testhome/${name})
  e2e_test_properties(${name} ${T_TIMEOUT} "${T_LABELS}" "XDG_DATA_HOME=${home}/data;XDG_CONFIG_HOME=${home}/config")
endfunction()

# e2e_add_script_test(name script timeout labels): a test script on the
# system's Python (SYSTEM_PYTHON3), which makes the program's homes itself.
function(e2e_add_script_test name script timeout labels)
  add_test(NAME ${name} COMMAND ${SYSTEM_PYTHON3} ${script})
  e2e_test_properties(${name} ${timeout} "${labels}" "")
endfunction()

# What every end-to-end test gets: its time limit and labels, a temporary
# folder of its own under the build folder, where the sources and the build
# are, and `environment` (NAME=value entries separated by ";").
function(e2e_test_properties name timeout labels environment)
  set(home ${CMAKE_BINARY_DIR}/testhome/${name})
  list(APPEND environment "TOLVARINE_TEST_TMP=${home}/tmp" "TOLVARINE_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
       "TOLVARINE_BINARY_DIR=${CMAKE_BINARY_DIR}")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} LABELS "${labels}" ENVIRONMENT "${environment}")
endfunction()
