# Run by `cmake --install` (see host/CMakeLists.txt): writes the desktop entry with the command's
# installed path, known only now, when the prefix is. A direct install also refreshes the MIME cache of
# its applications folder, which the desktop reads to offer the command for a file type; a staged one
# (DESTDIR) leaves that to its package's triggers.
#   in: VL_ENTRY_TEMPLATE, VL_APPLICATION_ID, VL_MEDIA_TYPES (the MIME types to offer it for, one a line), VL_BINDIR,
#       VL_APPLICATIONSDIR (relative to the prefix, or absolute)
foreach(folder IN ITEMS BINDIR APPLICATIONSDIR)
  if(IS_ABSOLUTE "${VL_${folder}}")
    set(${folder} "${VL_${folder}}")
  else()
    set(${folder} "${CMAKE_INSTALL_PREFIX}/${VL_${folder}}")
  endif()
endforeach()

# Exec's quoting: inside double quotes, " ` $ and \ take a backslash, which the value's own escaping
# doubles; % is doubled for the field codes.
set(command "${BINDIR}/velloran-photos")
if(command MATCHES "^[-A-Za-z0-9_./+@]+$")
  set(VL_DESKTOP_EXEC "${command}")
else()
  set(quoted "${command}")
  string(REPLACE "\\" "\\\\\\\\" quoted "${quoted}")
  string(REPLACE "\"" "\\\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\\\`" quoted "${quoted}")
  string(REPLACE "$" "\\\\$" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(VL_DESKTOP_EXEC "\"${quoted}\"")
endif()

file(STRINGS "${VL_MEDIA_TYPES}" media_types REGEX "^[a-z0-9]+/[-+.a-zA-Z0-9]+$")
list(JOIN media_types ";" VL_DESKTOP_MIME_TYPES)
set(VL_DESKTOP_MIME_TYPES "${VL_DESKTOP_MIME_TYPES};")

# Named after the application id, as the desktop expects.
set(entry "$ENV{DESTDIR}${APPLICATIONSDIR}/${VL_APPLICATION_ID}.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${VL_ENTRY_TEMPLATE}" "${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")

if("$ENV{DESTDIR}" STREQUAL "")
  find_program(VL_UPDATE_DESKTOP_DATABASE update-desktop-database)
  if(VL_UPDATE_DESKTOP_DATABASE)
    execute_process(COMMAND "${VL_UPDATE_DESKTOP_DATABASE}" -q "${APPLICATIONSDIR}" TIMEOUT 60)
  else()
    message(STATUS "No update-desktop-database (desktop-file-utils): run it on ${APPLICATIONSDIR} "
                   "for file managers to offer the command")
  endif()
endif()
