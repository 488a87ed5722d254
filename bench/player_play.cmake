# What playing one station costs: the program as a process of its own against
# gst-launch-1.0's playbin on the same local station, whole process trees.
if(TARGET tolvarine AND TARGET e2e_support)
  tolvarine_add_bench(bench_player_play SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_play.cpp LIBS e2e_support)
  target_compile_definitions(bench_player_play PRIVATE TOLVARINE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(bench_player_play tolvarine TolvarineStream)
endif()
