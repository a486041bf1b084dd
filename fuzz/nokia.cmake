qarn_fuzz_target(fuzz_nokia 1000000 ${CMAKE_CURRENT_LIST_DIR}/NokiaFuzz.cpp MODULES phone)
