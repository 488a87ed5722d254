# The stream reader's CPU per second of 128 kbit/s audio against a plain
# version of the same work.
if(TARGET engine_core)
  tolvarine_add_bench(bench_stream_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/stream_reader_bench.cpp LIBS engine_core)
endif()
