# The player's benchmarks: tuning into a local station against gst-launch's
# playbin on the same address, and the program's start-up against a bare Qt
# window program on Xvfb.
if(TARGET player_windows AND TARGET e2e_support)
  tolvarine_add_bench(bench_player_tune SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_tune.cpp
    LIBS player_windows e2e_support)
  # The windows load their background pictures from Resources/ beside the program.
  add_custom_target(bench_player_resources
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/resources/Resources ${CMAKE_BINARY_DIR}/bench/Resources)
  add_dependencies(bench_player_tune TolvarineStream bench_player_resources)
endif()

# The start-up benchmark watches the X display through libxcb (libxcb1-dev,
# which Qt's development packages bring).
pkg_check_modules(XCB IMPORTED_TARGET xcb)
if(TARGET tolvarine AND TARGET e2e_support AND TARGET player_screen_support AND XCB_FOUND)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  # Not named bench_*: scripts/bench.sh runs those, and this one runs until stopped.
  tolvarine_add_bench(player_startup_bare_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_startup_bare.cpp
    LIBS Qt6::Widgets)
  tolvarine_add_bench(bench_player_startup
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_startup.cpp ${CMAKE_CURRENT_LIST_DIR}/player_startup_map_watch.cpp
    LIBS platform_com e2e_support player_screen_support PkgConfig::XCB)
  # Both programs are started from the build folder; the player finds its
  # engine through the registry and its dialog pictures in Resources/.
  add_dependencies(bench_player_startup tolvarine player_startup_bare_window TolvarineStream)
endif()
