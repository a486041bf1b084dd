qarn_benchmark(bench_snpp ${CMAKE_CURRENT_SOURCE_DIR}/SnppSessionsBench.cpp MODULES snpp SUPPORT snpp_client raw_client)
