# The catalog update import against the SQLite C library loading the same rows
# (bench_store_reference, made in store.cmake).
if(TARGET tolvarine_store)
  tolvarine_add_bench(bench_catalog_import SOURCES ${CMAKE_CURRENT_LIST_DIR}/catalog_import.cpp
                      LIBS tolvarine_store bench_store_reference)
endif()
