# What `cmake --install`, `make install` and CPack put in place, all relative to the prefix:
#   bin/zerval, bin/zerval-render          the stand-alone app and the command-line renderer
#   lib/lv2/Zerval.lv2, lib/vst3/Zerval.vst3   the plug-in bundles
#   share/applications/zerval.desktop      the menu entry
#   share/icons/hicolor/<n>x<n>/apps/zerval.png   the icon at 48, 128 and 256 pixels
#   share/doc/zerval/copyright             the licences, in Debian's machine-readable format
# The bundles' folders can be moved out of the prefix at install time with the environment
# variables ZERVAL_LV2_DIR and ZERVAL_VST3_DIR (`make install` does so for a prefix in the home
# folder: ~/.lv2 and ~/.vst3).
include(GNUInstallDirs)

# Two components: "app" (the programs, menu entry and icons) and "plugins" (the two bundles).
install(TARGETS zerval-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)

# The app and the bundles are built under names and folders of JUCE's choosing, so a script
# copies them (and strips them for `--strip` and packages).
set(zerval_install_settings "
    set(ZERVAL_STANDALONE \"$<TARGET_FILE:Zerval_Standalone>\")
    set(ZERVAL_LV2_BUNDLE \"$<TARGET_FILE_DIR:Zerval_LV2>\")
    set(ZERVAL_VST3_BINARY \"$<TARGET_FILE:Zerval_VST3>\")
    set(ZERVAL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
    set(ZERVAL_LIBDIR \"lib\")
    set(ZERVAL_STRIP \"${CMAKE_STRIP}\")")
install(CODE "${zerval_install_settings}
    include(\"${CMAKE_CURRENT_LIST_DIR}/InstallStandalone.cmake\")" COMPONENT app)
install(CODE "${zerval_install_settings}
    include(\"${CMAKE_CURRENT_LIST_DIR}/InstallBundles.cmake\")" COMPONENT plugins)

install(FILES "${CMAKE_SOURCE_DIR}/packaging/zerval.desktop"
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications COMPONENT app)

foreach(size 48 128 256)
    install(FILES "${CMAKE_SOURCE_DIR}/packaging/icons/zerval-${size}.png"
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps
        RENAME zerval.png COMPONENT app)
endforeach()

install(FILES "${CMAKE_SOURCE_DIR}/packaging/copyright"
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/zerval COMPONENT app)
