qarn_benchmark(bench_commit_queue ${CMAKE_CURRENT_SOURCE_DIR}/CommitQueueBench.cpp MODULES store_open store_sqlite store_postgres store SUPPORT postgres)
