qarn_benchmark(bench_password ${CMAKE_CURRENT_LIST_DIR}/PasswordBench.cpp MODULES web)
