# Runs one gallery example and compares its picture with the committed one:
#   cmake -DEXAMPLE=<program> -DCOMPARE=<ComparePictures> -DEXPECTED=<committed.png>
#         -DACTUAL=<new.png> -P RunExample.cmake
# With the environment variable PLUME_REFRESH_GALLERY=1 the new picture replaces the
# committed one instead.
execute_process(COMMAND ${EXAMPLE} ${ACTUAL} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXAMPLE} failed (${status}) and wrote no picture")
endif()
if("$ENV{PLUME_REFRESH_GALLERY}" STREQUAL "1")
  file(COPY_FILE ${ACTUAL} ${EXPECTED})
  message(STATUS "refreshed ${EXPECTED}")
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
