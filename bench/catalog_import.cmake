# The catalog update import against the sqlite3 command line loading the same rows.
if(TARGET tolvarine_store)
  tolvarine_add_bench(bench_catalog_import SOURCES ${CMAKE_CURRENT_LIST_DIR}/catalog_import.cpp LIBS tolvarine_store)
endif()
