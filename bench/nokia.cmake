# The frame receiver in process, and frame-protocol submits through qarn-phonesim paced as a
# 115200-baud line.
qarn_benchmark(bench_nokia ${CMAKE_CURRENT_SOURCE_DIR}/NokiaBench.cpp
               ${CMAKE_SOURCE_DIR}/tests/support/PhoneSimProcess.cpp MODULES phone)
target_compile_definitions(bench_nokia PRIVATE QARN_PHONESIM_PATH="$<TARGET_FILE:qarn-phonesim>")
add_dependencies(bench_nokia qarn-phonesim)
