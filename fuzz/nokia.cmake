qarn_fuzz_target(fuzz_nokia 100000 ${CMAKE_CURRENT_LIST_DIR}/NokiaFuzz.cpp)
