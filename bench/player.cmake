# The player's benchmarks: tuning into a local station against gst-launch's
# playbin on the same address, and the start-up against a bare Qt window.
if(TARGET player_windows AND TARGET e2e_support)
  tolvarine_add_bench(bench_player_tune SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_tune.cpp
    LIBS player_windows e2e_support)
  tolvarine_add_bench(bench_player_startup SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_startup.cpp
    LIBS player_windows e2e_support)
  # The windows load their background pictures from Resources/ beside the program.
  add_custom_target(bench_player_resources
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/resources/Resources ${CMAKE_BINARY_DIR}/bench/Resources)
  foreach(bench bench_player_tune bench_player_startup)
    add_dependencies(${bench} TolvarineStream bench_player_resources)
  endforeach()
endif()
