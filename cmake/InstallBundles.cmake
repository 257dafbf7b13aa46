# Install-time part of InstallProducts.cmake: the LV2 and VST3 bundles, each replacing an older
# copy whole. file(INSTALL) honours DESTDIR and records every file in the install manifest,
# which `make uninstall` reads.

function(zerval_bundle_folder out_var environment_variable default)
    if(NOT "$ENV{${environment_variable}}" STREQUAL "")
        set(${out_var} "$ENV{${environment_variable}}" PARENT_SCOPE)
    else()
        set(${out_var} "${CMAKE_INSTALL_PREFIX}/${default}" PARENT_SCOPE)
    endif()
endfunction()

# Zerval.lv2 holds the plug-in and its TTL files; Zerval.vst3 is three levels up from its
# binary (Zerval.vst3/Contents/x86_64-linux/Zerval.so).
get_filename_component(vst3_bundle "${ZERVAL_VST3_BINARY}" DIRECTORY)
get_filename_component(vst3_bundle "${vst3_bundle}" DIRECTORY)
get_filename_component(vst3_bundle "${vst3_bundle}" DIRECTORY)

zerval_bundle_folder(lv2_dir ZERVAL_LV2_DIR "${ZERVAL_LIBDIR}/lv2")
zerval_bundle_folder(vst3_dir ZERVAL_VST3_DIR "${ZERVAL_LIBDIR}/vst3")

foreach(pair "${ZERVAL_LV2_BUNDLE}|${lv2_dir}" "${vst3_bundle}|${vst3_dir}")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 bundle)
    list(GET pair 1 folder)
    get_filename_component(name "${bundle}" NAME)

    file(REMOVE_RECURSE "$ENV{DESTDIR}${folder}/${name}")
    file(INSTALL "${bundle}" DESTINATION "${folder}" USE_SOURCE_PERMISSIONS)

    if(CMAKE_INSTALL_DO_STRIP AND ZERVAL_STRIP)
        file(GLOB_RECURSE binaries "$ENV{DESTDIR}${folder}/${name}/*.so")
        foreach(binary IN LISTS binaries)
            execute_process(COMMAND "${ZERVAL_STRIP}" --strip-unneeded "${binary}")
        endforeach()
    endif()
endforeach()
