qarn_benchmark(bench_snpp ${CMAKE_CURRENT_SOURCE_DIR}/SnppSessionsBench.cpp
               ${CMAKE_SOURCE_DIR}/tests/snpp/SnppTestClient.cpp MODULES app)
target_include_directories(bench_snpp PRIVATE ${CMAKE_SOURCE_DIR}/tests/snpp)
