qarn_benchmark(bench_queue_store ${CMAKE_CURRENT_SOURCE_DIR}/QueueStoreBench.cpp MODULES store_open store)
qarn_benchmark(bench_postgres_store ${CMAKE_CURRENT_SOURCE_DIR}/PostgresStoreBench.cpp MODULES store_open store_sqlite store_postgres store SUPPORT postgres)
qarn_benchmark(bench_listing ${CMAKE_CURRENT_SOURCE_DIR}/ListingBench.cpp MODULES store_open store)
