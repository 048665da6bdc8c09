# ordelin-archive.exe under Wine and ordelin-archive on Linux: the same input files at the same level make
# byte-identical archives, before and after a replace, and each program lists, tests and extracts the
# other's archives.
#
# Included by tests/tools/CMakeLists.txt: in a Windows cross build given ORDELIN_HOST_ARCHIVE_TOOL (the
# Linux tool), it adds the comparison as a test. Run with cmake -P, it is the comparison itself; inputs:
# WINDOWS_TOOL, LINUX_TOOL, WINE, SOURCE_DIR (the repository), WORK (a scratch folder).

if(NOT CMAKE_SCRIPT_MODE_FILE)
  set(ORDELIN_HOST_ARCHIVE_TOOL "" CACHE FILEPATH "ordelin-archive built for the build machine, to compare with")
  if(CMAKE_CROSSCOMPILING AND WIN32 AND ORDELIN_HOST_ARCHIVE_TOOL)
    find_program(ORDELIN_WINE_PROGRAM NAMES wine wine64)
    if(ORDELIN_WINE_PROGRAM)
      add_test(NAME ordelin_archive_same_bytes_on_windows_and_linux
               COMMAND ${CMAKE_COMMAND} -DWINDOWS_TOOL=$<TARGET_FILE:ordelin-archive>
                       -DLINUX_TOOL=${ORDELIN_HOST_ARCHIVE_TOOL} -DWINE=${ORDELIN_WINE_PROGRAM}
                       -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/windows-archive-compare
                       -P ${CMAKE_CURRENT_LIST_FILE})
      set_tests_properties(ordelin_archive_same_bytes_on_windows_and_linux PROPERTIES LABELS tools TIMEOUT 1200)
    endif()
  endif()
  return()
endif()

foreach(var WINDOWS_TOOL LINUX_TOOL WINE SOURCE_DIR WORK)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

# Runs one of the two tools in a folder; OUT receives its standard output with line ends made alike.
function(run_tool side folder out)
  if(side STREQUAL "windows")
    set(command ${CMAKE_COMMAND} -E env WINEDEBUG=-all ${WINE} ${WINDOWS_TOOL})
  else()
    set(command ${LINUX_TOOL})
  endif()
  execute_process(COMMAND ${command} ${ARGN} WORKING_DIRECTORY ${folder} RESULT_VARIABLE status
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 300)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${side}: ordelin-archive ${ARGN} in ${folder} gave ${status}\n${output}\n${errors}")
  endif()
  string(REPLACE "\r\n" "\n" output "${output}")
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

function(expect_same_file a b what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${a} ${b} RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    file(SIZE ${a} size_a)
    file(SIZE ${b} size_b)
    message(FATAL_ERROR "${what}: ${a} (${size_a} bytes) and ${b} (${size_b} bytes) differ")
  endif()
endfunction()

# The inputs: text that compresses well, text that compresses little and spans several 64 KiB blocks,
# a JPEG that hardly compresses, an empty file, and one in a subfolder kept with its path.
file(REMOVE_RECURSE ${WORK})
set(inputs ${WORK}/inputs)
file(MAKE_DIRECTORY ${inputs}/sub)
set(text "")
foreach(i RANGE 1 2500)
  string(APPEND text "${i}. Задача для программы Ordelin: проверить архив, line ${i}\n")
endforeach()
file(WRITE ${inputs}/notes.txt "${text}")
string(RANDOM LENGTH 300000 RANDOM_SEED 1252 noise)
file(WRITE ${inputs}/noise.txt "${noise}")
configure_file(${SOURCE_DIR}/app/about/resources/about.jpg ${inputs}/about.jpg COPYONLY)
file(WRITE ${inputs}/empty.dat "")
file(WRITE ${inputs}/sub/deep.txt "A member stored with its folder.\n")
string(REPLACE "line" "строка" changed "${text}")
file(WRITE ${inputs}/notes-changed.txt "${changed}")
set(names notes.txt noise.txt about.jpg empty.dat)

foreach(level none fastest default maximum)
  foreach(side linux windows)
    set(dir ${WORK}/${level}/${side})
    file(MAKE_DIRECTORY ${dir}/sub)
    foreach(name IN LISTS names ITEMS sub/deep.txt)
      configure_file(${inputs}/${name} ${dir}/${name} COPYONLY)
    endforeach()
    run_tool(${side} ${dir} ignored add db.zlb ${names} --level ${level})
    run_tool(${side} ${dir} ignored add db.zlb sub/deep.txt --save-paths --level ${level})
  endforeach()
  expect_same_file(${WORK}/${level}/linux/db.zlb ${WORK}/${level}/windows/db.zlb "archives at level ${level}")

  # Each lists and tests both archives alike.
  set(listings "")
  foreach(reader linux windows)
    foreach(writer linux windows)
      run_tool(${reader} ${WORK}/${level}/${writer} listing list db.zlb)
      run_tool(${reader} ${WORK}/${level}/${writer} verdict test db.zlb)
      if(NOT verdict STREQUAL "OK\n")
        message(FATAL_ERROR "${reader} test of the ${writer} archive at level ${level}: ${verdict}")
      endif()
      list(APPEND listings "${listing}")
    endforeach()
  endforeach()
  list(GET listings 0 first)
  string(REGEX MATCHALL "\n" lines "${first}")
  list(LENGTH lines count)
  if(NOT count EQUAL 5 OR NOT first MATCHES "\tdeep\\.txt\tsub\\\\\t")
    message(FATAL_ERROR "listing at level ${level} does not show the five members:\n${first}")
  endif()
  foreach(other IN LISTS listings)
    if(NOT other STREQUAL first)
      message(FATAL_ERROR "listings differ at level ${level}:\n${first}\n---\n${other}")
    endif()
  endforeach()

  # Each extracts the other's archive, folders and all, with CRC checks.
  set(readers linux windows)
  set(writers windows linux)
  foreach(reader writer IN ZIP_LISTS readers writers)
    set(out ${WORK}/${level}/${reader}-reads-${writer})
    file(MAKE_DIRECTORY ${out})
    # A relative folder means the same place to both programs.
    run_tool(${reader} ${WORK}/${level}/${writer} ignored extract db.zlb ../${reader}-reads-${writer}/
             --with-paths --check-crc)
    foreach(name IN LISTS names)
      expect_same_file(${inputs}/${name} ${out}/${name} "${reader} extracting the ${writer} archive at ${level}")
    endforeach()
    expect_same_file(${inputs}/sub/deep.txt ${out}/sub/deep.txt "${reader} extracting with paths at ${level}")
  endforeach()

  # A replace rewrites both archives alike.
  foreach(side linux windows)
    set(dir ${WORK}/${level}/${side})
    configure_file(${inputs}/notes-changed.txt ${dir}/notes.txt COPYONLY)
    run_tool(${side} ${dir} ignored replace db.zlb 0 notes.txt --level ${level})
  endforeach()
  expect_same_file(${WORK}/${level}/linux/db.zlb ${WORK}/${level}/windows/db.zlb "replaced archives at level ${level}")
  message(STATUS "level ${level}: identical archives, read both ways")
endforeach()
file(REMOVE_RECURSE ${WORK})
