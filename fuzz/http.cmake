qarn_fuzz_target(fuzz_http 100000 ${CMAKE_CURRENT_LIST_DIR}/HttpRequestFuzz.cpp MODULES http)
