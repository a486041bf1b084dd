qarn_fuzz_target(fuzz_submit_request 100000 ${CMAKE_CURRENT_LIST_DIR}/SubmitRequestFuzz.cpp MODULES api)
