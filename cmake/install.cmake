# Installing the editor: the program folder under lib/, a link to it in bin/, the desktop entry, the icon
# and the type of assembly source files; and the Debian package that carries all of it.
include(GNUInstallDirs)

# The program finds its assembler and its emulator launcher beside its executable, so the three keep the
# program folder's layout here; bin/ holds only a link.
# Not the multiarch library folder: this is a program folder, the same under every prefix.
set(KAVRO_INSTALL_PROGRAM_DIR lib/kavro-editor)
if(TARGET kavro-editor)
  install(TARGETS kavro-editor RUNTIME DESTINATION ${KAVRO_INSTALL_PROGRAM_DIR})
endif()
install(TARGETS kavroplus RUNTIME DESTINATION ${KAVRO_INSTALL_PROGRAM_DIR}/kavro)
install(PROGRAMS ${KAVRO_PROGRAM_DIR}/spec/Speccy DESTINATION ${KAVRO_INSTALL_PROGRAM_DIR}/spec)
install(FILES ${KAVRO_PROGRAM_DIR}/spec/load-tape.sna DESTINATION ${KAVRO_INSTALL_PROGRAM_DIR}/spec)
# Tells the program that it runs from an install, so that it keeps its settings with the user even when
# it could write its own folder (an administrator's session).
install(FILES ${PROJECT_SOURCE_DIR}/data/installed-copy DESTINATION ${KAVRO_INSTALL_PROGRAM_DIR})
# A relative link, so that the installed tree can be moved, and packed by a packager into another root.
file(RELATIVE_PATH KAVRO_LINK_TARGET /${CMAKE_INSTALL_BINDIR} /${KAVRO_INSTALL_PROGRAM_DIR}/kavro-editor)
file(CREATE_LINK ${KAVRO_LINK_TARGET} ${CMAKE_BINARY_DIR}/kavro-editor-link SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/kavro-editor-link DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME kavro-editor)

install(FILES ${PROJECT_SOURCE_DIR}/data/kavro-editor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/kavro-editor.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/data/kavro-editor-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME kavro-editor.xml)

# `make package`: a Debian package. Its dependencies come from the libraries the executables link
# (dpkg-shlibdeps); the emulator and its free ROM only make Run > in Speccy work, so they are recommended.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kavro-editor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KAVRO Editor developers")
set(CPACK_PACKAGE_CONTACT "KAVRO Editor developers <kavro-editor@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Z80 assembly editor for ZX Spectrum programs")
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop editor for Z80 assembly source with syntax colouring, foldable sections,\nbookmarks and undo; F9 assembles the current file with the bundled assembler kavroplus\nand the Run menu starts the program in an emulator.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# qt6-translations-l10n: the toolkit's own dialogs in the user's language (the program's messages are built in).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fuse-emulator-sdl, opense-basic, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)
