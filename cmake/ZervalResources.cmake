# The embedded files, in the order of BinaryData's name tables.
set(ZERVAL_RESOURCE_NAMES
    qx.png menupresets.png folder.png wave.png meterzerval.png zervalbg.png
    zervalbutton1.png zervalbutton2.png zervalbutton3.png zervalbutton4.png
    zervalbutton5.png zervalbutton6.png zervalbutton7.png zervalbutton8.png
    zervalmeter.png
    zervalknob1.png zervalknob2.png zervalknob3.png zervalknob4.png zervalknob5.png
    zervalknob6.png zervalknob7.png zervalknob8.png zervalknob9.png zervalknob10.png
    zervalknob11.png zervalknob12.png zervalknob13.png zervalknob14.png
    cin.wav cout.wav)

# The embedded files as a static library with JUCE's BinaryData interface, written by
# WriteResourceData.cmake whenever a file or the script changes: the files `names` of
# resources/`subfolder`, in namespace `namespace` of `namespace`.h.
function(zerval_add_resource_library target namespace subfolder)
    set(files)
    foreach(name IN LISTS ARGN)
        list(APPEND files "${CMAKE_SOURCE_DIR}/resources/${subfolder}${name}")
    endforeach()
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}")
    set(script "${CMAKE_SOURCE_DIR}/cmake/WriteResourceData.cmake")
    add_custom_command(
        OUTPUT "${folder}/${namespace}.cpp" "${folder}/${namespace}.h"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
        COMMAND ${CMAKE_COMMAND} "-DOUT_DIR=${folder}" "-DFILES=${files}" "-DNAME=${namespace}" -P "${script}"
        DEPENDS ${files} "${script}"
        COMMENT "Writing the source of ${namespace}"
        VERBATIM)
    add_library(${target} STATIC "${folder}/${namespace}.cpp" "${folder}/${namespace}.h")
    target_include_directories(${target} INTERFACE "${folder}")
    # The assembler reads the files themselves.
    set_source_files_properties("${folder}/${namespace}.cpp" PROPERTIES OBJECT_DEPENDS "${files}")
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# The pictures the editor draws, at twice their size (resources/2x, made by the generator's
# --scale 2), as namespace BinaryData2x in BinaryData2x.h. The editor decodes one only when it
# draws on more pixels than the standard set has.
set(ZERVAL_RESOURCE_NAMES_2X
    qx.png menupresets.png zervalbg.png
    zervalbutton1.png zervalbutton2.png zervalbutton3.png zervalbutton4.png
    zervalbutton5.png zervalbutton6.png zervalbutton7.png zervalbutton8.png
    zervalmeter.png
    zervalknob1.png zervalknob2.png zervalknob3.png zervalknob4.png zervalknob5.png
    zervalknob6.png zervalknob7.png zervalknob8.png zervalknob9.png zervalknob10.png
    zervalknob11.png zervalknob12.png zervalknob13.png zervalknob14.png)
