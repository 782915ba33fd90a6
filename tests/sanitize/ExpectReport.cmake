# cmake -DPROGRAM=... -DFAULT=... -DREPORT=... -P ExpectReport.cmake
# Passes only when PROGRAM FAULT fails with REPORT in its output and does not
# go on after it.
execute_process(COMMAND ${PROGRAM} ${FAULT} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(APPEND out "${err}")
if(result EQUAL 0 OR out MATCHES "went on")
  message(FATAL_ERROR "the ${FAULT} fault did not stop the program (exit ${result}):\n${out}")
endif()
string(FIND "${out}" "${REPORT}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "no '${REPORT}' report for the ${FAULT} fault (exit ${result}):\n${out}")
endif()
