# Helpers shared by every folder's CMakeLists.

function(qarn_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Adds this folder's sources to the gateway library; every .cpp beside the CMakeLists
# but a program entry (main.cpp) belongs to it.
function(qarn_library_sources)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  target_sources(qarn_lib PRIVATE ${sources})
endfunction()

# A GoogleTest binary of unit tests; each test case becomes one CTest test labelled "unit".
function(qarn_unit_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE qarn_lib GTest::gtest GTest::gmock GTest::gtest_main)
  qarn_warnings(${name})
  gtest_discover_tests(${name} PROPERTIES LABELS unit DISCOVERY_TIMEOUT 60)
endfunction()
