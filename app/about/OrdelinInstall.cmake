# `cmake --install`: the program's help, and on Linux its launcher, desktop file, metainfo and icons.
# The desktop identifier comes from the same header that holds the site address.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/MakerContacts.h ordelin_id_line REGEX "^#define ORDELIN_DESKTOP_ID ")
string(REGEX REPLACE "^#define ORDELIN_DESKTOP_ID \"([^\"]+)\".*" "\\1" ORDELIN_DESKTOP_ID "${ordelin_id_line}")
set(ORDELIN_DESKTOP_ID ${ORDELIN_DESKTOP_ID} CACHE INTERNAL "Reverse-DNS name of the program")

set(ordelin_linux ${PROJECT_SOURCE_DIR}/packaging/linux)
# The program itself is installed by app/main, into bin.
set(ordelin_program_dir ${CMAKE_INSTALL_BINDIR})
set(ordelin_help_dir ${CMAKE_INSTALL_DATADIR}/ordelin)
if(WIN32)
  # On Windows the help stands beside the program.
  set(ordelin_help_dir ${CMAKE_INSTALL_BINDIR})
endif()

if(ORDELIN_HAVE_HELP)
  install(FILES ${ORDELIN_HELP_FILE} DESTINATION ${ordelin_help_dir} COMPONENT desktop)
endif()

if(NOT WIN32)
  # The program keeps its tasks and looks for its help in the folder it runs in; the launcher gives it
  # one (~/Ordelin, or $ORDELIN_HOME) with the help beside the tasks, as the run script does.
  file(RELATIVE_PATH ORDELIN_LAUNCHER_TO_PROGRAM /${CMAKE_INSTALL_BINDIR} /${ordelin_program_dir}/Ordelin)
  file(RELATIVE_PATH ORDELIN_LAUNCHER_TO_HELP /${CMAKE_INSTALL_BINDIR} /${ordelin_help_dir}/Ordelin.chm)
  configure_file(${ordelin_linux}/ordelin.in ${CMAKE_CURRENT_BINARY_DIR}/ordelin @ONLY)
  install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/ordelin DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT desktop)
  install(FILES ${ordelin_linux}/${ORDELIN_DESKTOP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT desktop)
  install(FILES ${ordelin_linux}/${ORDELIN_DESKTOP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT desktop)
  foreach(size 16 32)
    install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/resources/icons/ordelin-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${ORDELIN_DESKTOP_ID}.png COMPONENT desktop)
  endforeach()
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/art/ordelin.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${ORDELIN_DESKTOP_ID}.svg COMPONENT desktop)
endif()
