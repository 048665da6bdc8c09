# Builds the Windows shell layer with MinGW-w64 and runs it under Wine.
# Inputs: CXX (the MinGW C++ compiler), WINE, ROOT (the repository), PROBE (the probe source), WORK.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CXX} -std=c++20 -Wall -Wextra -Wpedantic -Werror -static -I${ROOT} ${PROBE}
                        ${ROOT}/platform/ShellOpen.cpp -o ${WORK}/shell_open_probe.exe
                RESULT_VARIABLE status ERROR_VARIABLE problem)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the Windows shell layer does not compile:\n${problem}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEDEBUG=-all ${WINE} ${WORK}/shell_open_probe.exe
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err
                TIMEOUT 240)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the Windows shell layer under Wine: ${status}\n${out}\n${err}")
endif()
message(STATUS "${out}")
