# Installs the desktop part into a scratch prefix and checks it: every file in its place, the installed
# desktop file valid, and the launcher starting the program in its data folder with the help beside it.
# Inputs: BUILD (the build tree), WORK, ID (the desktop identifier), VALIDATE (desktop-file-validate).
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} --component desktop
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE problem)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "install failed:\n${problem}")
endif()

set(failures "")
foreach(path
    bin/ordelin
    share/applications/${ID}.desktop
    share/metainfo/${ID}.metainfo.xml
    share/icons/hicolor/16x16/apps/${ID}.png
    share/icons/hicolor/32x32/apps/${ID}.png
    share/icons/hicolor/scalable/apps/${ID}.svg
    share/ordelin/Ordelin.chm)
  if(NOT EXISTS ${prefix}/${path})
    string(APPEND failures "  not installed: ${path}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()

execute_process(COMMAND ${VALIDATE} ${prefix}/share/applications/${ID}.desktop
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0 OR out MATCHES "error:|warning:")
  message(FATAL_ERROR "installed desktop file:\n${out}")
endif()

# Stand-in for the program (installed by the main program's own rule): records where it ran.
file(WRITE ${prefix}/bin/Ordelin "#!/bin/sh\npwd > \"$ORDELIN_PROBE\"\necho \"$@\" >> \"$ORDELIN_PROBE\"\n")
file(CHMOD ${prefix}/bin/Ordelin PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(data ${WORK}/home/Ordelin)
execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK}/home ORDELIN_PROBE=${WORK}/probe
                        --unset=ORDELIN_HOME ${prefix}/bin/ordelin one two
                RESULT_VARIABLE status ERROR_VARIABLE problem)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "launcher failed:\n${problem}")
endif()
file(STRINGS ${WORK}/probe probe)
list(GET probe 0 ran_in)
list(GET probe 1 arguments)
file(REAL_PATH ${data} data_real)
if(NOT ran_in STREQUAL data_real)
  string(APPEND failures "  program ran in ${ran_in}, not in ${data_real}\n")
endif()
if(NOT arguments STREQUAL "one two")
  string(APPEND failures "  arguments arrived as '${arguments}'\n")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${prefix}/share/ordelin/Ordelin.chm ${data}/Ordelin.chm
                RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  string(APPEND failures "  the help was not put into the data folder\n")
endif()

# ORDELIN_HOME names another data folder.
execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK}/home ORDELIN_PROBE=${WORK}/probe2
                        ORDELIN_HOME=${WORK}/elsewhere ${prefix}/bin/ordelin
                RESULT_VARIABLE status)
file(STRINGS ${WORK}/probe2 probe)
list(GET probe 0 ran_in)
file(REAL_PATH ${WORK}/elsewhere elsewhere_real)
if(NOT status EQUAL 0 OR NOT ran_in STREQUAL elsewhere_real OR NOT EXISTS ${WORK}/elsewhere/Ordelin.chm)
  string(APPEND failures "  ORDELIN_HOME was not followed (ran in ${ran_in})\n")
endif()

if(failures)
  message(FATAL_ERROR "installed launcher:\n${failures}")
endif()
message(STATUS "installed desktop files, help and launcher as expected")
