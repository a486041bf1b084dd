qarn_benchmark(bench_notify ${CMAKE_CURRENT_SOURCE_DIR}/NotifyBench.cpp MODULES notify store_open store SUPPORT webhook_receiver)
