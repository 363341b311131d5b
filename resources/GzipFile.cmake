# Compresses INPUT into OUTPUT as Debian wants manual pages and changelogs: gzip at its
# best compression, without the name and time of the input, so that the output depends on
# the content alone.
execute_process(COMMAND gzip -9n -c "${INPUT}" OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${INPUT} failed: ${status}")
endif()
