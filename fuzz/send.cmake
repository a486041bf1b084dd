qarn_fuzz_target(fuzz_send_text 100000 ${CMAKE_CURRENT_LIST_DIR}/SendTextFuzz.cpp MODULES http)
