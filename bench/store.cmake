# Catalog queries of the store against the SQLite C library running the same
# query in the same process; the library also serves bench_catalog_import.
if(TARGET tolvarine_store)
  pkg_check_modules(BENCH_SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
  add_library(bench_store_reference STATIC ${CMAKE_CURRENT_LIST_DIR}/store_sqlite_reference.cpp)
  target_include_directories(bench_store_reference PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(bench_store_reference PRIVATE PkgConfig::BENCH_SQLITE3)
  tolvarine_add_bench(bench_store_catalog SOURCES ${CMAKE_CURRENT_LIST_DIR}/store_catalog.cpp
                      LIBS tolvarine_store bench_store_reference)
endif()
