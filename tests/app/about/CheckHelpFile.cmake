# Opens the built Ordelin.chm with a CHM reader (chmls of fp-utils): it must be a CHM file that lists
# every page of help/ and its contents and index, and each page read back out of it, turned from code
# page 1251 into UTF-8 again, must equal its source.
# Inputs: CHMLS, ICONV, CHM, SOURCE (help/), WORK.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
if(NOT EXISTS ${CHM})
  message(FATAL_ERROR "${CHM} was not built")
endif()
file(READ ${CHM} header LIMIT 8 HEX)
# "ITSF", format version 3.
if(NOT header STREQUAL "4954534603000000")
  message(FATAL_ERROR "${CHM} does not start like a CHM file")
endif()

execute_process(COMMAND ${CHMLS} --no-page --name-only list ${CHM}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "chmls could not list ${CHM}")
endif()

set(failures "")
file(GLOB pages RELATIVE ${SOURCE} ${SOURCE}/*.html)
list(LENGTH pages count)
if(count LESS 5)
  message(FATAL_ERROR "only ${count} help pages in ${SOURCE}")
endif()
foreach(name IN LISTS pages ITEMS toc.hhc index.hhk style.css)
  string(FIND "${listing}" "/${name}\n" at)
  if(at EQUAL -1)
    string(APPEND failures "  not in the file: /${name}\n")
  endif()
endforeach()
foreach(system "#SYSTEM" "#TOPICS" "#STRINGS")
  string(FIND "${listing}" "/${system}" at)
  if(at EQUAL -1)
    string(APPEND failures "  no ${system} (viewers need it)\n")
  endif()
endforeach()

foreach(name IN LISTS pages)
  execute_process(COMMAND ${CHMLS} extract ${CHM} /${name} ${WORK}/${name}.cp1251
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/${name}.cp1251)
    string(APPEND failures "  could not read back /${name}\n")
    continue()
  endif()
  execute_process(COMMAND ${ICONV} -f CP1251 -t UTF-8 ${WORK}/${name}.cp1251
                  OUTPUT_VARIABLE text RESULT_VARIABLE status)
  string(REPLACE "charset=windows-1251" "charset=utf-8" text "${text}")
  file(READ ${SOURCE}/${name} original)
  if(NOT status EQUAL 0 OR NOT text STREQUAL original)
    string(APPEND failures "  /${name} differs from help/${name}\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "Ordelin.chm:\n${failures}\nListing:\n${listing}")
endif()
message(STATUS "Ordelin.chm: ${count} pages read back intact")
