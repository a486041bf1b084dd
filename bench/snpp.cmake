qarn_benchmark(bench_snpp ${CMAKE_CURRENT_SOURCE_DIR}/SnppSessionsBench.cpp MODULES app SUPPORT snpp_client raw_client)
target_include_directories(bench_snpp PRIVATE ${CMAKE_SOURCE_DIR}/tests/snpp)
