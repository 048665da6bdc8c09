# Warnings for every target of ours; third-party headers come in as system includes.
add_compile_options(-Wall -Wextra -Wpedantic)
if(ORDELIN_WERROR)
  add_compile_options(-Werror)
endif()
