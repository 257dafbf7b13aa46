# The LV2 check's verdict on Zerval's bundle does not depend on what else is installed: a schema
# folder holding every installed bundle plus one with errors of its own (lv2-fixture/broken.lv2)
# still passes it, and that bundle, checked as a bundle, fails (so it is broken, and caught).
#   -DPYTHON=... -DCHECKER=... -DSCHEMA_DIR=/usr/lib/lv2 -DBUNDLE=... -DFIXTURE=... -DWORK_DIR=...
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/lv2")

file(GLOB installed "${SCHEMA_DIR}/*.lv2")
foreach(path IN LISTS installed)
    get_filename_component(name "${path}" NAME)
    file(CREATE_LINK "${path}" "${WORK_DIR}/lv2/${name}" SYMBOLIC)
endforeach()
file(COPY "${FIXTURE}" DESTINATION "${WORK_DIR}/lv2")

execute_process(
    COMMAND "${PYTHON}" "${CHECKER}" sord_validate "${WORK_DIR}/lv2" "${BUNDLE}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "Zerval's bundle failed beside a broken bundle (${status}):\n${out}${err}")
endif()

get_filename_component(fixture_name "${FIXTURE}" NAME)
execute_process(
    COMMAND "${PYTHON}" "${CHECKER}" sord_validate "${WORK_DIR}/lv2" "${WORK_DIR}/lv2/${fixture_name}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0 OR NOT out MATCHES "unexpected: ")
    message(FATAL_ERROR "the broken bundle passed the check (${status}):\n${out}${err}")
endif()
message(STATUS "Zerval's bundle passes beside ${fixture_name}, which fails on its own")
