qarn_fuzz_target(fuzz_snpp_session 100000 ${CMAKE_CURRENT_SOURCE_DIR}/SnppSessionFuzz.cpp MODULES snpp)
