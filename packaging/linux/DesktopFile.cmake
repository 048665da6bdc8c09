# Writes the desktop file from its template with the Exec line naming the launcher by its absolute path.
# Used when configuring (the copy the tests validate) and when installing (the installed copy), since only
# the install knows the prefix: `cmake --install --prefix DIR` and the Debian package each choose their own.
function(ordelin_configure_desktop_file template output launcher)
  set(exec "${launcher}")
  # A path with characters the Exec line reserves goes in double quotes, with \ " ` $ escaped in them;
  # then every backslash is doubled once more, as in any string value of the file.
  if(exec MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
    string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" exec "${exec}")
    set(exec "\"${exec}\"")
  endif()
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "%" "%%" exec "${exec}")
  set(ORDELIN_LAUNCHER_EXEC "${exec}")
  configure_file("${template}" "${output}" @ONLY)
endfunction()
