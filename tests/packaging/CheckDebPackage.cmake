# make deb's package, built by CPack from the build in BUILD_DIR into a scratch folder: it installs
# exactly Zerval's files under /usr, its menu entry is valid, and it depends on what the programs
# load (the linked libraries that dpkg-shlibdeps finds, the X11 libraries JUCE opens, a font).
#   -DBUILD_DIR=... -DWORK_DIR=...
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

execute_process(
    COMMAND cpack -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK_DIR}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cpack failed (${status}):\n${out}\n${err}")
endif()

file(GLOB packages "${WORK_DIR}/zerval_*_amd64.deb")
list(LENGTH packages count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one zerval_*_amd64.deb, found: ${packages}")
endif()

# The file list: paths of regular files, from `dpkg-deb -c` (its last column).
execute_process(COMMAND dpkg-deb -c "${packages}" OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -c failed")
endif()
message(STATUS "dpkg-deb -c:\n${listing}")

string(REPLACE "\n" ";" lines "${listing}")
set(files)
foreach(line IN LISTS lines)
    if(line MATCHES "^-[^ ]* .* \\./(.*)$")
        list(APPEND files "${CMAKE_MATCH_1}")
    endif()
endforeach()
list(FILTER files EXCLUDE REGEX "^usr/lib/lv2/Zerval\\.lv2/.*\\.ttl$")
list(SORT files)

set(expected
    usr/bin/zerval usr/bin/zerval-render
    usr/lib/lv2/Zerval.lv2/libZerval.so
    usr/lib/vst3/Zerval.vst3/Contents/x86_64-linux/Zerval.so
    usr/share/applications/zerval.desktop
    usr/share/doc/zerval/copyright
    usr/share/icons/hicolor/128x128/apps/zerval.png
    usr/share/icons/hicolor/256x256/apps/zerval.png
    usr/share/icons/hicolor/48x48/apps/zerval.png)
list(SORT expected)
if(NOT files STREQUAL expected)
    message(FATAL_ERROR "package files:\n  ${files}\nexpected:\n  ${expected}")
endif()
if(NOT listing MATCHES "\\./usr/lib/lv2/Zerval\\.lv2/manifest\\.ttl")
    message(FATAL_ERROR "the LV2 bundle in the package has no manifest.ttl")
endif()

# Dependencies.
execute_process(COMMAND dpkg-deb -f "${packages}" Depends OUTPUT_VARIABLE depends)
string(STRIP "${depends}" depends)
message(STATUS "Depends: ${depends}")
foreach(package IN ITEMS libc6 libstdc\\+\\+6 libasound2 libfreetype6 libx11-6 libxext6 libxcursor1
        libxinerama1 libxrandr2 libxrender1 fonts-dejavu-core)
    if(NOT depends MATCHES "(^|, )${package}( |,|$)")
        message(FATAL_ERROR "Depends lacks ${package}: ${depends}")
    endif()
endforeach()

# The menu entry as installed.
execute_process(COMMAND dpkg-deb -x "${packages}" "${WORK_DIR}/root" RESULT_VARIABLE status)
execute_process(COMMAND desktop-file-validate "${WORK_DIR}/root/usr/share/applications/zerval.desktop"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate: ${out}${err}")
endif()

# The licences, in Debian's machine-readable copyright format: Zerval's own files under the GPL
# version 3 or later, the parts of other projects it is built with, and a paragraph with the text
# of every licence a Files paragraph names.
file(READ "${WORK_DIR}/root/usr/share/doc/zerval/copyright" copyright)
if(NOT copyright MATCHES "^Format: https://www\\.debian\\.org/doc/packaging-manuals/copyright-format/1\\.0/\n")
    message(FATAL_ERROR "the copyright file is not in the machine-readable format:\n${copyright}")
endif()
if(NOT copyright MATCHES "\n\nFiles: \\*\nCopyright: [^\n]+\nLicense: GPL-3\\+\n")
    message(FATAL_ERROR "the copyright file does not put Zerval's own files under GPL-3+")
endif()
foreach(part IN ITEMS "JUCE" "VST3_SDK/\\*" "LV2_SDK/\\*" "FFTW 3[^\n]*GPL-2\\+" "libFLAC[^\n]*BSD-3-clause")
    if(NOT copyright MATCHES "${part}")
        message(FATAL_ERROR "the copyright file does not name ${part}")
    endif()
endforeach()
string(REGEX MATCHALL "\nLicense: [^\n]+" licences "${copyright}")
list(REMOVE_DUPLICATES licences)
foreach(line IN LISTS licences)
    string(FIND "${copyright}" "\n${line}\n " at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the copyright file has no text for${line}")
    endif()
endforeach()
