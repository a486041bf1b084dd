qarn_fuzz_target(fuzz_text_parts 100000 ${CMAKE_CURRENT_LIST_DIR}/TextPartsFuzz.cpp MODULES sms)
