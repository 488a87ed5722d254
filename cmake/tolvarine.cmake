# tolvarine_add_tests(PREFIX name LIBS lib... [ENV VAR=value...] [TIMEOUT s])
# Every *_test.cpp in the calling folder becomes one GoogleTest program and one
# CTest entry. Each test program gets its own data and runtime folders so tests
# never touch the user's registry file or database.
function(tolvarine_add_tests)
  cmake_parse_arguments(T "" "PREFIX;TIMEOUT" "LIBS;ENV" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(source IN LISTS sources)
    get_filename_component(stem ${source} NAME_WE)
    set(target ${T_PREFIX}_${stem})
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
    set(home ${CMAKE_BINARY_DIR}/testhome/${target})
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES
      TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "XDG_DATA_HOME=${home}/data;XDG_CONFIG_HOME=${home}/config;TOLVARINE_TEST_TMP=${home}/tmp;TOLVARINE_SOURCE_DIR=${CMAKE_SOURCE_DIR};TOLVARINE_BINARY_DIR=${CMAKE_BINARY_DIR};${T_ENV}")
  endforeach()
endfunction()
