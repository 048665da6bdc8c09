# Each library's own include root: a folder in the build tree that holds only that library's source folder,
# under the path its includes are written with ("taskstore/TTaskDatabase.h"). A target sees the roots of the
# libraries it links and nothing else, so an include across a forbidden layer fails to build.
#
#   ordelin_layer_root(<target> <folder> [EXCLUDE <subfolder>...])
#
# <folder> is relative to the source root (platform, taskstore, app/main); a subfolder that is a library of
# its own (taskstore/formats) is named in EXCLUDE and left out of the root. The root is made of symbolic
# links, so an edited header is seen at once; where links cannot be made the source root stands in and the
# layers go unchecked on that machine.
include_guard(GLOBAL)

get_filename_component(ORDELIN_LAYER_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

function(ordelin_layer_link source link result)
  get_filename_component(parent ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(IS_SYMLINK ${link})
    file(READ_SYMLINK ${link} target)
    if(target STREQUAL source)
      set(${result} ON PARENT_SCOPE)
      return()
    endif()
    file(REMOVE ${link})
  endif()
  file(CREATE_LINK ${source} ${link} RESULT status SYMBOLIC)
  if(status STREQUAL "0")
    set(${result} ON PARENT_SCOPE)
  else()
    set(${result} OFF PARENT_SCOPE)
  endif()
endfunction()

# Returns the root made for <name> holding <folder> (the same arguments as ordelin_layer_root).
function(ordelin_make_layer_root name folder out)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "EXCLUDE")
  set(root ${CMAKE_BINARY_DIR}/layers/${name})
  set(source ${ORDELIN_LAYER_SOURCE_ROOT}/${folder})
  set(made ON)
  if(NOT arg_EXCLUDE)
    ordelin_layer_link(${source} ${root}/${folder} made)
  else()
    # A real folder of links, one for each entry but the excluded ones; a new header re-runs the configure.
    if(IS_SYMLINK ${root}/${folder})
      file(REMOVE ${root}/${folder})
    endif()
    file(MAKE_DIRECTORY ${root}/${folder})
    file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${source} ${source}/*)
    # Links to entries removed from the sources go too.
    file(GLOB links LIST_DIRECTORIES true RELATIVE ${root}/${folder} ${root}/${folder}/*)
    foreach(link IN LISTS links)
      if(NOT link IN_LIST entries OR link IN_LIST arg_EXCLUDE)
        file(REMOVE ${root}/${folder}/${link})
      endif()
    endforeach()
    foreach(entry IN LISTS entries)
      if(entry IN_LIST arg_EXCLUDE)
        continue()
      endif()
      ordelin_layer_link(${source}/${entry} ${root}/${folder}/${entry} linked)
      if(NOT linked)
        set(made OFF)
      endif()
    endforeach()
  endif()
  if(made)
    set(${out} ${root} PARENT_SCOPE)
  else()
    message(STATUS "No symbolic links here: ${name} sees the whole source tree, its layer is not checked")
    set(${out} ${ORDELIN_LAYER_SOURCE_ROOT} PARENT_SCOPE)
  endif()
endfunction()

function(ordelin_layer_root target folder)
  ordelin_make_layer_root(${target} ${folder} root ${ARGN})
  target_include_directories(${target} PUBLIC ${root})
endfunction()
