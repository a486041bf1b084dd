# AT submits through qarn-phonesim paced as a 115200-baud line.
qarn_benchmark(bench_at_submit ${CMAKE_CURRENT_SOURCE_DIR}/AtSubmitBench.cpp MODULES phone SUPPORT phonesim)
