qarn_fuzz_target(fuzz_storage 20000 ${CMAKE_CURRENT_SOURCE_DIR}/StorageFuzz.cpp MODULES storage)
