qarn_benchmark(bench_commit_queue ${CMAKE_CURRENT_SOURCE_DIR}/CommitQueueBench.cpp MODULES store SUPPORT postgres)
