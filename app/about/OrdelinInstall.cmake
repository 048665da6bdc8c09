# `cmake --install`: the program's help, and on Linux its launcher, desktop file, metainfo and icons.
# The desktop identifier comes from the same header that holds the site address.
include(${PROJECT_SOURCE_DIR}/cmake/MakerContacts.cmake)
ordelin_read_maker_contacts()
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
# The plain HTML pages beside it, in a folder of their own (the launcher copies it with the rest).
if(TARGET ordelin_help_html)
  install(DIRECTORY ${ORDELIN_HTML_HELP_DIR} DESTINATION ${ordelin_help_dir} COMPONENT desktop)
endif()

if(NOT WIN32)
  # The program keeps its tasks and looks for its help in the folder it runs in; the launcher gives it
  # one (~/Ordelin, or $ORDELIN_HOME) with the help beside the tasks, as the run script does. It is no
  # command of its own (the command-line tool is called ordelin), so it stays off the PATH; the desktop
  # file names it by its full path, which only the install knows.
  set(ordelin_launcher_dir ${CMAKE_INSTALL_LIBEXECDIR}/ordelin)
  file(RELATIVE_PATH ORDELIN_LAUNCHER_TO_PROGRAM /${ordelin_launcher_dir} /${ordelin_program_dir}/Ordelin)
  file(RELATIVE_PATH ORDELIN_LAUNCHER_TO_HELP /${ordelin_launcher_dir} /${ordelin_help_dir})
  configure_file(${ordelin_linux}/ordelin-start.in ${CMAKE_CURRENT_BINARY_DIR}/ordelin-start @ONLY)
  install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/ordelin-start DESTINATION ${ordelin_launcher_dir} COMPONENT desktop)

  include(${ordelin_linux}/DesktopFile.cmake)
  set(ordelin_desktop_template ${ordelin_linux}/${ORDELIN_DESKTOP_ID}.desktop.in)
  # The copy for the tests, with the prefix known now.
  set(ORDELIN_DESKTOP_FILE ${CMAKE_CURRENT_BINARY_DIR}/${ORDELIN_DESKTOP_ID}.desktop CACHE INTERNAL "Desktop file to validate")
  ordelin_configure_desktop_file(${ordelin_desktop_template} ${ORDELIN_DESKTOP_FILE}
                                 ${CMAKE_INSTALL_FULL_LIBEXECDIR}/ordelin/ordelin-start)
  # The installed copy, made with the prefix of this install, in a folder of that prefix's own so that two
  # installs at once (a package build beside a test install) cannot swap their files.
  install(CODE "
    include(\"${ordelin_linux}/DesktopFile.cmake\")
    cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_PREFIX NORMALIZE OUTPUT_VARIABLE ordelin_prefix)
    set(ordelin_launcher \"${ordelin_launcher_dir}/ordelin-start\")
    cmake_path(ABSOLUTE_PATH ordelin_launcher BASE_DIRECTORY \"\${ordelin_prefix}\" NORMALIZE)
    string(MD5 ordelin_key \"\$ENV{DESTDIR}|\${ordelin_prefix}\")
    set(ordelin_desktop \"${CMAKE_CURRENT_BINARY_DIR}/desktop-entry/\${ordelin_key}/${ORDELIN_DESKTOP_ID}.desktop\")
    ordelin_configure_desktop_file(\"${ordelin_desktop_template}\" \"\${ordelin_desktop}\" \"\${ordelin_launcher}\")
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\" TYPE FILE
         FILES \"\${ordelin_desktop}\")
    file(REMOVE_RECURSE \"${CMAKE_CURRENT_BINARY_DIR}/desktop-entry/\${ordelin_key}\")
  " COMPONENT desktop)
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
