qarn_fuzz_target(fuzz_pdu 100000 ${CMAKE_CURRENT_LIST_DIR}/PduFuzz.cpp MODULES sms)
