# The track finisher: one 4-minute 128 kbit/s track in each output mode
# against the ffmpeg command line doing the same cut or transcode with tags,
# and its peak memory for a 4- and a 16-minute track.
if(TARGET engine_core)
  add_executable(bench_finisher_track ${CMAKE_CURRENT_LIST_DIR}/finisher_track.cpp)
  target_include_directories(bench_finisher_track PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(bench_finisher_track PRIVATE engine_core Threads::Threads)
  set_target_properties(bench_finisher_track PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
