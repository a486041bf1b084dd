qarn_benchmark(bench_queue_store ${CMAKE_CURRENT_SOURCE_DIR}/QueueStoreBench.cpp MODULES store)
