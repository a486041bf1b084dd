qarn_fuzz_target(fuzz_setup_credentials 100000 ${CMAKE_CURRENT_LIST_DIR}/SetupCredentialsFuzz.cpp MODULES web)
