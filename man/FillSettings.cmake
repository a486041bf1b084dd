# Writes PAGE from SOURCE: @SETTINGS@ becomes the roff table QARN prints, @QARN_VERSION@ VERSION.
execute_process(COMMAND ${QARN} config list --all --man OUTPUT_VARIABLE table RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${QARN} config list --all --man failed: ${status}")
endif()
file(READ "${SOURCE}" text)
string(REPLACE "@SETTINGS@\n" "${table}" text "${text}")
string(REPLACE "@QARN_VERSION@" "${VERSION}" text "${text}")
file(WRITE "${PAGE}" "${text}")
