# Installs everything into a scratch prefix (with a space in its path, as a user's may have) and checks it:
# every file in its place, a manual page for every program on the PATH, the installed desktop file valid
# and its Exec line starting the launcher, which runs the program in its data folder with the help beside
# it, copying the help only when the installed one is newer.
# Inputs: BUILD (the build tree), WORK, ID (the desktop identifier), VALIDATE (desktop-file-validate).
file(REMOVE_RECURSE ${WORK})
set(prefix "${WORK}/a prefix")
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE problem)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "install failed:\n${problem}")
endif()

set(failures "")
foreach(path
    bin/Ordelin
    bin/ordelin-archive
    bin/ordelin
    libexec/ordelin/ordelin-start
    share/applications/${ID}.desktop
    share/metainfo/${ID}.metainfo.xml
    share/icons/hicolor/16x16/apps/${ID}.png
    share/icons/hicolor/32x32/apps/${ID}.png
    share/icons/hicolor/scalable/apps/${ID}.svg
    share/ordelin/Ordelin.chm
    share/ordelin/OrdelinHelp/contents.html
    share/ordelin/OrdelinHelp/index.html
    share/ordelin/OrdelinHelp/style.css
    share/doc/ordelin/copyright
    share/doc/ordelin/changelog.Debian.gz)
  if(NOT EXISTS ${prefix}/${path})
    string(APPEND failures "  not installed: ${path}\n")
  endif()
endforeach()
file(GLOB programs RELATIVE ${prefix}/bin ${prefix}/bin/*)
foreach(program IN LISTS programs)
  if(NOT EXISTS ${prefix}/share/man/man1/${program}.1.gz)
    string(APPEND failures "  no manual page for bin/${program}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()

set(desktop ${prefix}/share/applications/${ID}.desktop)
execute_process(COMMAND ${VALIDATE} ${desktop} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0 OR out MATCHES "error:|warning:")
  message(FATAL_ERROR "installed desktop file:\n${out}")
endif()
# The prefix holds a space, so the Exec line must quote the path.
file(STRINGS ${desktop} exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=\"${prefix}/libexec/ordelin/ordelin-start\"")
  message(FATAL_ERROR "installed desktop file does not start the installed launcher: ${exec}")
endif()
set(launcher "${prefix}/libexec/ordelin/ordelin-start")

# Stand-in for the program: records where it ran and with what.
file(WRITE ${prefix}/bin/Ordelin "#!/bin/sh\npwd > \"$ORDELIN_PROBE\"\necho \"$@\" >> \"$ORDELIN_PROBE\"\n")
file(CHMOD ${prefix}/bin/Ordelin PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
# More help beside the CHM, in a folder of its own: it travels with it.
file(WRITE ${prefix}/share/ordelin/pages/index.html "<p>Справка</p>\n")
set(home ${WORK}/home)
set(data ${home}/Ordelin)

# Runs the launcher with HOME=${home} and the extra environment given; returns where the program ran.
function(run_launcher probe result)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${home} ORDELIN_PROBE=${probe} ${ARGN} ${launcher} one two
                  RESULT_VARIABLE status ERROR_VARIABLE problem)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "launcher failed:\n${problem}")
  endif()
  file(STRINGS ${probe} lines)
  list(GET lines 0 ran_in)
  list(GET lines 1 arguments)
  if(NOT arguments STREQUAL "one two")
    message(FATAL_ERROR "launcher: arguments arrived as '${arguments}'")
  endif()
  set(${result} ${ran_in} PARENT_SCOPE)
endfunction()

function(expect_same_file installed copy what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${installed} ${copy} RESULT_VARIABLE same)
  file(TIMESTAMP ${installed} installed_time "%s")
  file(TIMESTAMP ${copy} copy_time "%s")
  if(NOT same EQUAL 0 OR NOT installed_time STREQUAL copy_time)
    message(FATAL_ERROR "launcher: ${what} (times ${installed_time} and ${copy_time})")
  endif()
endfunction()

# First start: the data folder is made in HOME, the help copied with its own time.
run_launcher(${WORK}/probe ran_in --unset=ORDELIN_HOME)
file(REAL_PATH ${data} data_real)
if(NOT ran_in STREQUAL data_real)
  message(FATAL_ERROR "launcher: program ran in ${ran_in}, not in ${data_real}")
endif()
expect_same_file(${prefix}/share/ordelin/Ordelin.chm ${data}/Ordelin.chm "the help was not copied as installed")
expect_same_file(${prefix}/share/ordelin/OrdelinHelp/contents.html ${data}/OrdelinHelp/contents.html
                 "the HTML help was not copied as installed")
expect_same_file(${prefix}/share/ordelin/pages/index.html ${data}/pages/index.html "help pages were not copied")

# A copy as new as the installed help, or newer, is kept.
file(WRITE ${data}/Ordelin.chm "kept")
file(TOUCH ${data}/Ordelin.chm)
run_launcher(${WORK}/probe ran_in --unset=ORDELIN_HOME)
file(READ ${data}/Ordelin.chm kept)
if(NOT kept STREQUAL "kept")
  message(FATAL_ERROR "launcher: replaced help that was not older than the installed one")
endif()

# Newer installed help (an upgrade) replaces the copy, however recently the copy was made.
execute_process(COMMAND touch -d "+1 hour" ${prefix}/share/ordelin/Ordelin.chm)
run_launcher(${WORK}/probe ran_in --unset=ORDELIN_HOME)
expect_same_file(${prefix}/share/ordelin/Ordelin.chm ${data}/Ordelin.chm "newer installed help was not copied")
file(GLOB leftovers ${data}/*.new-*)
if(leftovers)
  message(FATAL_ERROR "launcher: left temporary copies: ${leftovers}")
endif()

# ORDELIN_HOME names another data folder.
run_launcher(${WORK}/probe2 ran_in ORDELIN_HOME=${WORK}/elsewhere)
file(REAL_PATH ${WORK}/elsewhere elsewhere_real)
if(NOT ran_in STREQUAL elsewhere_real OR NOT EXISTS ${WORK}/elsewhere/Ordelin.chm)
  message(FATAL_ERROR "launcher: ORDELIN_HOME was not followed (ran in ${ran_in})")
endif()

message(STATUS "installed programs, manual pages, desktop files, help and launcher as expected")
