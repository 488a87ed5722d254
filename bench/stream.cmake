# The stream reader's cost per second of 128 kbit/s audio against a plain copy.
if(TARGET engine_core)
  add_executable(bench_stream_reader ${CMAKE_CURRENT_LIST_DIR}/stream_reader_bench.cpp)
  target_include_directories(bench_stream_reader PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(bench_stream_reader PRIVATE engine_core Threads::Threads)
  set_target_properties(bench_stream_reader PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
