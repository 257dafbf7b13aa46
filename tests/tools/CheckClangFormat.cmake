# Our sources follow .clang-format, as clang-format of major version VERSION lays them out. Other
# versions lay out the same file differently, so with one of them this fails (naming the version it
# needs) rather than pass or fail on a layout nobody chose.
#   -DCLANG_FORMAT=... (empty when none was found) -DVERSION=14 -DSOURCE_DIR=...
set(needed "clang-format ${VERSION} (Debian 12's: apt-get install clang-format-${VERSION})")
if(NOT CLANG_FORMAT)
    message(FATAL_ERROR "style.ClangFormat needs ${needed}; none is installed")
endif()

execute_process(COMMAND "${CLANG_FORMAT}" --version
    OUTPUT_VARIABLE version_text OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT version_text MATCHES "clang-format version ([0-9]+)\\.")
    message(FATAL_ERROR "style.ClangFormat needs ${needed}; ${CLANG_FORMAT} --version says: ${version_text}")
endif()
if(NOT CMAKE_MATCH_1 EQUAL VERSION)
    message(FATAL_ERROR "style.ClangFormat needs ${needed}; ${CLANG_FORMAT} is version ${CMAKE_MATCH_1} (${version_text})")
endif()

execute_process(
    COMMAND sh -c "git ls-files -z -- '*.cpp' '*.h' | xargs -0 \"$0\" --dry-run -Werror" "${CLANG_FORMAT}"
    WORKING_DIRECTORY "${SOURCE_DIR}"
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "sources differ from .clang-format's layout (make format fixes them)")
endif()
