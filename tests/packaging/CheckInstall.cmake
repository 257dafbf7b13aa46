# make install and make uninstall (packaging/install.sh) on the build in BUILD_DIR, into scratch
# prefixes with a scratch HOME: a system-style prefix (plug-ins under PREFIX/lib) and a prefix in
# the home folder (plug-ins in ~/.lv2 and ~/.vst3), each installed, then removed without a trace.
#   -DSOURCE_DIR=... -DBUILD_DIR=... -DWORK_DIR=...
file(REMOVE_RECURSE "${WORK_DIR}")
set(home "${WORK_DIR}/home")
file(MAKE_DIRECTORY "${home}")

function(run)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env "HOME=${home}" --unset=ZERVAL_LV2_DIR --unset=ZERVAL_VST3_DIR
            ${ARGN}
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${ARGN} failed (${status}):\n${out}\n${err}")
    endif()
endfunction()

function(files_under out_var folder)
    file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${WORK_DIR}" "${folder}/*")
    list(SORT found)
    set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

function(expect_files folder expected)
    files_under(found "${folder}")
    # The LV2 bundle's TTL files are JUCE's choice: compare the bundle by its manifest and binary.
    list(FILTER found EXCLUDE REGEX "Zerval\\.lv2/.*\\.ttl$")
    list(SORT expected)
    if(NOT found STREQUAL expected)
        message(FATAL_ERROR "files under ${folder}:\n  ${found}\nexpected:\n  ${expected}")
    endif()
endfunction()

set(app_files
    bin/zerval bin/zerval-render share/applications/zerval.desktop
    share/icons/hicolor/48x48/apps/zerval.png share/icons/hicolor/128x128/apps/zerval.png
    share/icons/hicolor/256x256/apps/zerval.png share/zerval/install_manifest.txt
    share/doc/zerval/copyright)
set(plugin_files Zerval.lv2/libZerval.so Zerval.vst3/Contents/x86_64-linux/Zerval.so)

foreach(kind IN ITEMS system home)
    if(kind STREQUAL "system")
        set(prefix "${WORK_DIR}/usr")
        set(lv2 "${prefix}/lib/lv2")
        set(vst3 "${prefix}/lib/vst3")
    else()
        set(prefix "${home}/.local")
        set(lv2 "${home}/.lv2")
        set(vst3 "${home}/.vst3")
    endif()

    run("${SOURCE_DIR}/packaging/install.sh" install "${BUILD_DIR}" "${prefix}")

    file(RELATIVE_PATH p "${WORK_DIR}" "${prefix}")
    file(RELATIVE_PATH l "${WORK_DIR}" "${lv2}")
    file(RELATIVE_PATH v "${WORK_DIR}" "${vst3}")
    set(expected)
    foreach(f IN LISTS app_files)
        list(APPEND expected "${p}/${f}")
    endforeach()
    list(APPEND expected "${l}/Zerval.lv2/libZerval.so" "${v}/Zerval.vst3/Contents/x86_64-linux/Zerval.so")
    expect_files("${WORK_DIR}" "${expected}")

    if(NOT EXISTS "${lv2}/Zerval.lv2/manifest.ttl")
        message(FATAL_ERROR "${kind}: the LV2 bundle has no manifest.ttl")
    endif()
    execute_process(COMMAND test -x "${prefix}/bin/zerval" RESULT_VARIABLE not_executable)
    if(not_executable)
        message(FATAL_ERROR "${kind}: bin/zerval is not executable")
    endif()

    # Installing the plug-ins alone again keeps the app in the record.
    run("${SOURCE_DIR}/packaging/install.sh" install "${BUILD_DIR}" "${prefix}" plugins)
    expect_files("${WORK_DIR}" "${expected}")

    run("${SOURCE_DIR}/packaging/install.sh" uninstall "${prefix}")
    expect_files("${WORK_DIR}" "")
    foreach(bundle "${lv2}/Zerval.lv2" "${vst3}/Zerval.vst3" "${prefix}/share/zerval" "${prefix}/share/doc/zerval")
        if(EXISTS "${bundle}")
            message(FATAL_ERROR "${kind}: ${bundle} is left after uninstall")
        endif()
    endforeach()
    message(STATUS "${kind} prefix: installed and removed")
endforeach()
