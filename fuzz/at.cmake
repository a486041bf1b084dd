qarn_fuzz_target(fuzz_at_reply 100000 ${CMAKE_CURRENT_LIST_DIR}/AtReplyFuzz.cpp MODULES phone)
