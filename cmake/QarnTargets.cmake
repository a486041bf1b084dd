# Helpers shared by every folder's CMakeLists.

function(qarn_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# One module: the static library qarn_NAME made of the .cpp files of the calling folder (and of
# the SUBDIRS named, which are parts of the same module), linking the modules it DEPENDS on and
# the system LIBS. A module may include only its own headers and those of its DEPENDS;
# scripts/check-includes.py reads these calls to enforce it. A folder's main.cpp is a program
# entry and stays out.
function(qarn_module name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LIBS;SUBDIRS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub ${ARG_SUBDIRS})
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(qarn_${name} STATIC ${sources})
  target_include_directories(qarn_${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  list(TRANSFORM ARG_DEPENDS PREPEND qarn_ OUTPUT_VARIABLE depends)
  target_link_libraries(qarn_${name} PUBLIC ${depends} ${ARG_LIBS} Threads::Threads)
  qarn_warnings(qarn_${name})
endfunction()

# A GoogleTest binary of unit tests linking the modules named after MODULES and the test helpers
# (tests/support) named after SUPPORT; each test case becomes one CTest test labelled "unit".
function(qarn_unit_test name)
  cmake_parse_arguments(ARG "" "" "MODULES;SUPPORT" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  list(TRANSFORM ARG_MODULES PREPEND qarn_ OUTPUT_VARIABLE modules)
  list(TRANSFORM ARG_SUPPORT PREPEND qarn_test_ OUTPUT_VARIABLE support)
  # The helpers come first: what they use is found in the modules after them.
  target_link_libraries(${name} PRIVATE ${support} ${modules} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  qarn_warnings(${name})
  gtest_discover_tests(${name} PROPERTIES LABELS unit DISCOVERY_TIMEOUT 60)
endfunction()
