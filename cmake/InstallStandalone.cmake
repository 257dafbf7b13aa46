# Install-time part of InstallProducts.cmake: the stand-alone app as bin/zerval.
set(bin "${CMAKE_INSTALL_PREFIX}/${ZERVAL_BINDIR}")
file(INSTALL "${ZERVAL_STANDALONE}" DESTINATION "${bin}" TYPE PROGRAM RENAME zerval)

if(CMAKE_INSTALL_DO_STRIP AND ZERVAL_STRIP)
    execute_process(COMMAND "${ZERVAL_STRIP}" --strip-unneeded "$ENV{DESTDIR}${bin}/zerval")
endif()
