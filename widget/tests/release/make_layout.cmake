# Installs the release layout afresh into LAYOUT from the build folder BUILD: files of an
# earlier build that the release no longer holds must not stay behind. Stripped, as users get it.
file(REMOVE_RECURSE "${LAYOUT}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${LAYOUT}" --strip
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "installing the release layout failed: ${result}")
endif()
