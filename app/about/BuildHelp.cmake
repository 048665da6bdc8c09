# Run by the build: copies help/ into a work folder, turns the pages and the contents and index files
# from UTF-8 (as they are kept) into code page 1251 (what CHM viewers expect of a Russian help file),
# compiles them with chmcmd and puts Ordelin.chm at OUTPUT.
# Inputs: SOURCE, WORK, OUTPUT, CHMCMD, ICONV.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(GLOB entries RELATIVE ${SOURCE} ${SOURCE}/*)
foreach(name IN LISTS entries)
  set(from ${SOURCE}/${name})
  set(to ${WORK}/${name})
  if(name MATCHES "\\.(html|hhc|hhk|hhp|css)$")
    file(READ ${from} text)
    string(REPLACE "charset=utf-8" "charset=windows-1251" text "${text}")
    file(WRITE ${to}.utf8 "${text}")
    execute_process(COMMAND ${ICONV} -f UTF-8 -t CP1251 ${to}.utf8
                    OUTPUT_FILE ${to} RESULT_VARIABLE status ERROR_VARIABLE problem)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "help/${name} has a character outside code page 1251: ${problem}")
    endif()
    file(REMOVE ${to}.utf8)
  else()
    file(COPY ${from} DESTINATION ${WORK})
  endif()
endforeach()

execute_process(COMMAND ${CHMCMD} --verbosity 1 Ordelin.hhp
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/Ordelin.chm)
  message(FATAL_ERROR "chmcmd could not compile the help:\n${out}")
endif()
if(out MATCHES "[Ee]rror|[Ww]arning")
  message(FATAL_ERROR "chmcmd reported problems in the help:\n${out}")
endif()
file(COPY_FILE ${WORK}/Ordelin.chm ${OUTPUT})
