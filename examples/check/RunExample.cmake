# Runs one gallery example and compares its picture with the committed one:
#   cmake -DEXAMPLE=<program> [-DARGS=<a|b|...>] -DCOMPARE=<ComparePictures>
#         -DEXPECTED=<committed.png> -DACTUAL=<new.png> -P RunExample.cmake
# runs `program [a b ...] new.png`.
# With the environment variable PLUME_REFRESH_GALLERY=1 the new picture replaces the
# committed one instead.
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${EXAMPLE} ${args} ${ACTUAL} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXAMPLE} failed (${status}) and wrote no picture")
endif()
if("$ENV{PLUME_REFRESH_GALLERY}" STREQUAL "1")
  # Only a picture whose pixels changed is replaced: a new PNG encoder alone changes nothing.
  if(EXISTS ${EXPECTED})
    execute_process(COMMAND ${COMPARE} ${EXPECTED} ${ACTUAL} RESULT_VARIABLE status
                    OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(NOT EXISTS ${EXPECTED} OR NOT status EQUAL 0)
    file(COPY_FILE ${ACTUAL} ${EXPECTED})
    message(STATUS "refreshed ${EXPECTED}")
  endif()
  return()
endif()
if(NOT EXISTS ${EXPECTED})
  message(FATAL_ERROR "${EXPECTED} is missing. If this example is new, make its picture "
                      "with: tools/refresh-gallery.sh")
endif()
execute_process(COMMAND ${COMPARE} ${EXPECTED} ${ACTUAL} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR
    "The picture drawn by ${EXAMPLE} no longer matches ${EXPECTED} (see above); the new one "
    "is ${ACTUAL}. Look at both: if the change is intended, refresh the committed pictures "
    "with: tools/refresh-gallery.sh")
endif()
