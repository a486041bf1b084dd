# AT submits through qarn-phonesim paced as a 115200-baud line.
qarn_benchmark(bench_at_submit ${CMAKE_CURRENT_SOURCE_DIR}/AtSubmitBench.cpp
               ${CMAKE_SOURCE_DIR}/tests/support/PhoneSimProcess.cpp MODULES phone)
target_compile_definitions(bench_at_submit PRIVATE QARN_PHONESIM_PATH="$<TARGET_FILE:qarn-phonesim>")
add_dependencies(bench_at_submit qarn-phonesim)
