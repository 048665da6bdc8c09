# Ordelin.chm: the Russian help pages of help/ compiled with chmcmd (Debian package fp-utils).
# It is built beside the program, in ${CMAKE_BINARY_DIR}/app, where the run script picks it up.
find_program(ORDELIN_CHMCMD chmcmd)
find_program(ORDELIN_ICONV iconv)
set(ORDELIN_HELP_SOURCE ${PROJECT_SOURCE_DIR}/help)
set(ORDELIN_HELP_FILE ${CMAKE_BINARY_DIR}/app/Ordelin.chm CACHE INTERNAL "The compiled help file")

if(ORDELIN_CHMCMD AND ORDELIN_ICONV AND EXISTS ${ORDELIN_HELP_SOURCE}/Ordelin.hhp)
  file(GLOB ordelin_help_sources CONFIGURE_DEPENDS ${ORDELIN_HELP_SOURCE}/*)
  add_custom_command(OUTPUT ${ORDELIN_HELP_FILE}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${ORDELIN_HELP_SOURCE} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/help
            -DOUTPUT=${ORDELIN_HELP_FILE} -DCHMCMD=${ORDELIN_CHMCMD} -DICONV=${ORDELIN_ICONV}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/BuildHelp.cmake
    DEPENDS ${ordelin_help_sources} ${CMAKE_CURRENT_SOURCE_DIR}/BuildHelp.cmake
    COMMENT "Compiling the help file Ordelin.chm"
    VERBATIM)
  add_custom_target(ordelin_help ALL DEPENDS ${ORDELIN_HELP_FILE})
  # Whatever links the About library (the program above all) gets the help built with it.
  add_dependencies(ordelin_about ordelin_help)
  set(ORDELIN_HAVE_HELP ON CACHE INTERNAL "Ordelin.chm is built")
else()
  message(WARNING "chmcmd (Debian package fp-utils) or iconv missing: Ordelin.chm will not be built")
  set(ORDELIN_HAVE_HELP OFF CACHE INTERNAL "Ordelin.chm is built")
endif()

# The same pages as plain HTML in ${CMAKE_BINARY_DIR}/app/OrdelinHelp, with contents.html as their
# contents: "Справка" opens that page in the browser where nothing opens the CHM file. Needs no tool.
set(ORDELIN_HTML_HELP_DIR ${CMAKE_BINARY_DIR}/app/OrdelinHelp CACHE INTERNAL "The help pages as plain HTML")
if(EXISTS ${ORDELIN_HELP_SOURCE}/toc.hhc)
  file(GLOB ordelin_help_html_sources CONFIGURE_DEPENDS ${ORDELIN_HELP_SOURCE}/*)
  add_custom_command(OUTPUT ${ORDELIN_HTML_HELP_DIR}/contents.html
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${ORDELIN_HELP_SOURCE} -DOUTPUT=${ORDELIN_HTML_HELP_DIR}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/BuildHelpHtml.cmake
    DEPENDS ${ordelin_help_html_sources} ${CMAKE_CURRENT_SOURCE_DIR}/BuildHelpHtml.cmake
    COMMENT "Writing the help pages as plain HTML"
    VERBATIM)
  add_custom_target(ordelin_help_html ALL DEPENDS ${ORDELIN_HTML_HELP_DIR}/contents.html)
  add_dependencies(ordelin_about ordelin_help_html)
endif()
