qarn_benchmark(bench_storage ${CMAKE_CURRENT_SOURCE_DIR}/StorageBench.cpp MODULES storage)
