# Reads the maker's contacts (site, support address, desktop name) from app/about/MakerContacts.h, the one
# place they are kept, so that the install rules and the package say what the About window says.
# Each `#define ORDELIN_NAME "text" OTHER_NAME "text"` becomes the variable ORDELIN_NAME holding the joined
# text, names of earlier macros replaced by their values, as the compiler would join them.
function(ordelin_read_maker_contacts)
  file(STRINGS ${PROJECT_SOURCE_DIR}/app/about/MakerContacts.h lines REGEX "^#define ORDELIN_[A-Z_]+ ")
  set(known "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^#define (ORDELIN_[A-Z_]+) +(.*)$" "\\1" name "${line}")
    string(REGEX REPLACE "^#define (ORDELIN_[A-Z_]+) +(.*)$" "\\2" expression "${line}")
    foreach(earlier IN LISTS known)
      string(REPLACE "${earlier}" "\"${${earlier}}\"" expression "${expression}")
    endforeach()
    if(NOT expression MATCHES "^(\"[^\"]*\" *)+$")
      message(FATAL_ERROR "MakerContacts.h: cannot read ${name} (${expression})")
    endif()
    string(REGEX REPLACE "\" *\"" "" value "${expression}")
    string(REGEX REPLACE "^\"(.*)\"$" "\\1" value "${value}")
    set(${name} "${value}")
    set(${name} "${value}" PARENT_SCOPE)
    list(APPEND known ${name})
  endforeach()
endfunction()
