# The frame receiver in process, and frame-protocol submits through qarn-phonesim paced as a
# 115200-baud line.
qarn_benchmark(bench_nokia ${CMAKE_CURRENT_SOURCE_DIR}/NokiaBench.cpp MODULES phone SUPPORT phonesim)
