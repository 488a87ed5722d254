# Catalog queries of the store against the sqlite3 command line on the same file.
if(TARGET tolvarine_store)
  tolvarine_add_bench(bench_store_catalog SOURCES ${CMAKE_CURRENT_LIST_DIR}/store_catalog.cpp LIBS tolvarine_store)
endif()
