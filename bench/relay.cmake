# The relay's benchmark: delay and CPU per delivered megabyte against
# icecast2, both as server processes of their own.
if(TARGET engine_core)
  tolvarine_add_bench(bench_relay_delay_cpu
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/relay_bench.cpp
            ${CMAKE_CURRENT_LIST_DIR}/relay_bench_listeners.cpp
            ${CMAKE_CURRENT_LIST_DIR}/relay_bench_icecast.cpp
            ${CMAKE_CURRENT_LIST_DIR}/relay_bench_relay.cpp
    LIBS engine_core)
endif()
