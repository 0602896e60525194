# The version of the editor and its assembler, set here and nowhere else: `kavro-editor --version`,
# `kavroplus --version`, the message pane's banner, the about box and the Debian package all take it from
# here, through the generated header kavro_version.h (target kavro_version).
set(KAVRO_VERSION 1.0.0)
set(KAVRO_VERSION_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/version.h.in)

# The header and its target, made once the project is declared.
macro(kavro_version_target)
  if(NOT TARGET kavro_version)
    string(REGEX MATCH "^([0-9]+)\\.([0-9]+)" _kavro_version_parts "${KAVRO_VERSION}")
    set(KAVRO_VERSION_MAJOR ${CMAKE_MATCH_1})
    set(KAVRO_VERSION_MINOR ${CMAKE_MATCH_2})
    configure_file(${KAVRO_VERSION_TEMPLATE} ${CMAKE_BINARY_DIR}/generated/kavro_version.h @ONLY)
    add_library(kavro_version INTERFACE)
    target_include_directories(kavro_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
  endif()
endmacro()
