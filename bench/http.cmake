qarn_benchmark(bench_http ${CMAKE_CURRENT_LIST_DIR}/HttpParseBench.cpp MODULES http)
