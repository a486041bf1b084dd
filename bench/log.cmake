qarn_benchmark(bench_log ${CMAKE_CURRENT_LIST_DIR}/LogBench.cpp MODULES events)
