qarn_fuzz_target(fuzz_queue_parts 100000 ${CMAKE_CURRENT_LIST_DIR}/QueuePartsFuzz.cpp MODULES sms)
