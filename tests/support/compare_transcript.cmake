# Runs the command RUN with no input and fails unless its standard output is
# exactly the file EXPECTED and it exits with status 0.
execute_process(COMMAND ${RUN} INPUT_FILE /dev/null OUTPUT_VARIABLE printed RESULT_VARIABLE status)
file(READ ${EXPECTED} expected)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}")
endif()
if(NOT printed STREQUAL expected)
  file(WRITE ${EXPECTED}.seen "${printed}")
  message(FATAL_ERROR "the transcript differs from ${EXPECTED} (what was printed is beside it, .seen)")
endif()
