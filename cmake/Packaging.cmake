# `cpack -G DEB` (make deb): one Debian package "zerval" that installs into /usr what
# InstallProducts.cmake lists. dpkg-shlibdeps finds the libraries the programs link; JUCE opens
# the X11 libraries itself at run time, so those are listed, and so is a font: with none
# installed the window shows no text.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zerval)
set(CPACK_PACKAGE_VENDOR Quorlax)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Quorlax <zerval@quorlax.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "seven-band console equaliser (stand-alone, LV2 and VST3)")
set(CPACK_PACKAGE_DESCRIPTION
    "Zerval is a seven-band console equaliser: a high-pass, a low shelf, three peaking bands, a high
shelf and a low-pass, with Digital, Classic and Console characters. This package holds the
stand-alone application (JACK or ALSA), the LV2 and VST3 plug-ins and zerval-render, a
command-line tool that runs the equaliser over audio files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quorlax.example")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxrender1, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd2")
include(CPack)
