# Test programs that drive the built engine library (registered with regsvr)
# and ctest entries for them. Unlike tolvarine_add_tests, one program may give
# several entries (a gtest filter each), so that its long runs go side by side;
# each entry still gets its own registry, data and temporary folders.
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
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}"
    ENVIRONMENT "XDG_DATA_HOME=${home}/data;XDG_CONFIG_HOME=${home}/config;TOLVARINE_TEST_TMP=${home}/tmp;TOLVARINE_SOURCE_DIR=${CMAKE_SOURCE_DIR};TOLVARINE_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()
