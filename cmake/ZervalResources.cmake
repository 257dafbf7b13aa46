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

function(zerval_resource_list out_var)
    set(files)
    foreach(name IN LISTS ZERVAL_RESOURCE_NAMES)
        list(APPEND files "${CMAKE_SOURCE_DIR}/resources/${name}")
    endforeach()
    set(${out_var} ${files} PARENT_SCOPE)
endfunction()

# Two fixes to JUCE's binary-data step:
# - it regenerates only when the file list changes: make it depend on the files' contents too;
# - getNamedResourceOriginalFilename takes an entry of namedResourceList and answers by address
#   (a copy of the same text is not an entry), but JUCE 7's generator compares the text, so the
#   generated lookup is rewritten after each generation.
function(zerval_patch_binary_data target)
    zerval_resource_list(files)
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode")
    add_custom_command(OUTPUT "${folder}/BinaryData1.cpp" APPEND
        DEPENDS ${files}
        COMMAND ${CMAKE_COMMAND} -DFILE=${folder}/BinaryData1.cpp
            -P "${CMAKE_SOURCE_DIR}/cmake/PatchBinaryData.cmake")
endfunction()
