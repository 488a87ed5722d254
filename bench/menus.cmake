# The station menu of a large sub-genre and the search dialog's result list,
# against a plain Qt list view showing the same rows.
if(TARGET player_windows)
  tolvarine_add_bench(bench_menus
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/menus_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/menus_plain_list.cpp
    LIBS player_windows)
endif()
if(TARGET bench_menus)
  # The search dialog's background lies beside the program.
  add_custom_command(TARGET bench_menus POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/resources/Resources ${CMAKE_BINARY_DIR}/bench/Resources)
endif()
