# Removes every file an install manifest lists, then the folders of Zerval's own that are left
# empty (the bundles' folders, share/zerval and share/doc/zerval); shared folders such as bin/ stay.
#   cmake -DMANIFEST=PREFIX/share/zerval/install_manifest.txt -P cmake/Uninstall.cmake
if(NOT EXISTS "${MANIFEST}")
    message(FATAL_ERROR "no install manifest at ${MANIFEST}")
endif()

file(STRINGS "${MANIFEST}" files)
set(folders)
set(removed 0)

foreach(file IN LISTS files)
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
        file(REMOVE "${file}")
        math(EXPR removed "${removed} + 1")
    endif()

    get_filename_component(folder "${file}" DIRECTORY)
    list(APPEND folders "${folder}")
endforeach()

# Deepest folders first, so a bundle's inner folders go before the bundle itself.
list(REMOVE_DUPLICATES folders)
foreach(pass RANGE 4)
    foreach(folder IN LISTS folders)
        while(folder MATCHES "/(Zerval\\.lv2|Zerval\\.vst3|share/zerval|share/doc/zerval)(/|$)" AND IS_DIRECTORY "${folder}")
            file(GLOB left "${folder}/*" "${folder}/.*")
            if(left)
                break()
            endif()
            file(REMOVE_RECURSE "${folder}")
            get_filename_component(folder "${folder}" DIRECTORY)
        endwhile()
    endforeach()
endforeach()

message(STATUS "Removed ${removed} files listed in ${MANIFEST}")
