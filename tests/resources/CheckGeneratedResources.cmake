# Runs the resource generator into a scratch folder and compares every file with resources/.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

execute_process(
    COMMAND "${PYTHON}" "${SOURCE_DIR}/tools/resources/generate.py" --out "${WORK_DIR}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "generator failed: ${result}")
endif()

file(GLOB committed RELATIVE "${SOURCE_DIR}/resources" "${SOURCE_DIR}/resources/*")
file(GLOB generated RELATIVE "${WORK_DIR}" "${WORK_DIR}/*")
list(SORT committed)
list(SORT generated)
if(NOT committed STREQUAL generated)
    message(FATAL_ERROR "file lists differ:\n committed: ${committed}\n generated: ${generated}")
endif()

list(LENGTH committed count)
if(NOT count EQUAL 31)
    message(FATAL_ERROR "expected 31 resources, found ${count}")
endif()

foreach(name IN LISTS committed)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E compare_files "${SOURCE_DIR}/resources/${name}" "${WORK_DIR}/${name}"
        RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        message(FATAL_ERROR "${name} differs from the generator's output")
    endif()
endforeach()
message(STATUS "all ${count} resources match the generator")
