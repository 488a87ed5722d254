# The relay's benchmark: delay and CPU per client against icecast2.
if(TARGET engine_core)
  add_executable(bench_relay_delay_cpu
    ${CMAKE_CURRENT_LIST_DIR}/relay_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/relay_bench_listeners.cpp
    ${CMAKE_CURRENT_LIST_DIR}/relay_bench_icecast.cpp)
  target_include_directories(bench_relay_delay_cpu PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(bench_relay_delay_cpu PRIVATE engine_core Threads::Threads)
  set_target_properties(bench_relay_delay_cpu PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
