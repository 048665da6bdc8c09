# Compiles packaging/windows/Ordelin.rc with the MinGW resource compiler, reads the result back and checks
# the icon group, the manifest and every field of the version resource.
# Inputs: WINDRES, PACKAGING, CONTACTS (the header with the site's host), WORK; CXX (MinGW C++ compiler),
# when given, also links the resources into a small program, as the Windows build does.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(rc ${PACKAGING}/windows/Ordelin.rc)
execute_process(COMMAND ${WINDRES} -i ${rc} -O res -o ${WORK}/Ordelin.res
                WORKING_DIRECTORY ${PACKAGING}/windows RESULT_VARIABLE status ERROR_VARIABLE problem)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "windres could not compile Ordelin.rc:\n${problem}")
endif()
# The object form is what a Windows build links; it must compile as well.
execute_process(COMMAND ${WINDRES} -i ${rc} -O coff -o ${WORK}/Ordelin.res.o
                WORKING_DIRECTORY ${PACKAGING}/windows RESULT_VARIABLE status ERROR_VARIABLE problem)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "windres could not make an object of Ordelin.rc:\n${problem}")
endif()
execute_process(COMMAND ${WINDRES} -i ${WORK}/Ordelin.res -O rc OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "windres could not read back Ordelin.res")
endif()

file(STRINGS ${CONTACTS} host_line REGEX "^#define ORDELIN_SITE_HOST ")
string(REGEX REPLACE "^#define ORDELIN_SITE_HOST \"([^\"]+)\".*" "\\1" host "${host_line}")
if(host STREQUAL "")
  message(FATAL_ERROR "no site host in ${CONTACTS}")
endif()

set(failures "")
foreach(expected
    "FILEVERSION 1, 1, 0, 12"
    "PRODUCTVERSION 1, 0, 0, 0"
    "VALUE \"CompanyName\", \"Quarsel Software\""
    "VALUE \"FileDescription\", \"Ordelin\""
    "VALUE \"FileVersion\", \"1.1.0.12\""
    "VALUE \"ProductVersion\", \"1.0.0.0\""
    "VALUE \"LegalCopyright\", \"${host}\""
    "BLOCK \"VarFileInfo\""
    "\"MAINICON\" 14 /* RT_GROUP_ICON */"
    "/* Has 2 elements.  */"
    "\"\\040\\040\\020\\000\", 1, 4,"
    "\"\\020\\020\\020\\000\", 1, 4,"
    "1 24 /* RT_MANIFEST */")
  string(FIND "${dump}" "${expected}" at)
  if(at EQUAL -1)
    string(APPEND failures "  missing: ${expected}\n")
  endif()
endforeach()

# The manifest is stored byte for byte; check that it is there and what it asks for.
file(READ ${PACKAGING}/windows/Ordelin.exe.manifest manifest HEX)
file(READ ${WORK}/Ordelin.res res HEX)
string(FIND "${res}" "${manifest}" at)
if(at EQUAL -1)
  string(APPEND failures "  the manifest is not embedded whole\n")
endif()
file(READ ${PACKAGING}/windows/Ordelin.exe.manifest manifest)
foreach(pattern
    "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""
    "requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"")
  string(FIND "${manifest}" "${pattern}" at)
  if(at EQUAL -1)
    string(APPEND failures "  manifest lacks: ${pattern}\n")
  endif()
endforeach()

if(CXX)
  file(WRITE ${WORK}/empty.cpp "int main() { return 0; }\n")
  execute_process(COMMAND ${CXX} ${WORK}/empty.cpp ${WORK}/Ordelin.res.o -o ${WORK}/with_resources.exe
                  RESULT_VARIABLE status ERROR_VARIABLE problem)
  if(NOT status EQUAL 0)
    string(APPEND failures "  the resources do not link into a program:\n${problem}\n")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "Ordelin.rc compiled, but:\n${failures}\nRead back:\n${dump}")
endif()
message(STATUS "Ordelin.rc: icon group, manifest and version resource as expected")
