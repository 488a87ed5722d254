# Catalog queries of the store against the sqlite3 command line on the same file.
if(TARGET tolvarine_store)
  add_executable(bench_store_catalog ${CMAKE_CURRENT_LIST_DIR}/store_catalog.cpp)
  target_link_libraries(bench_store_catalog PRIVATE tolvarine_store)
  set_target_properties(bench_store_catalog PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
