# The relay's benchmark: delay and CPU per client against icecast2.
if(TARGET engine_core)
  tolvarine_add_bench(bench_relay_delay_cpu
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/relay_bench.cpp
            ${CMAKE_CURRENT_LIST_DIR}/relay_bench_listeners.cpp
            ${CMAKE_CURRENT_LIST_DIR}/relay_bench_icecast.cpp
    LIBS engine_core)
endif()
