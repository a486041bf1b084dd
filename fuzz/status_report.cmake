qarn_fuzz_target(fuzz_status_report 100000 ${CMAKE_CURRENT_LIST_DIR}/StatusReportFuzz.cpp MODULES sms)
