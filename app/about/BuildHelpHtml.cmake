# Run by the build: the help pages as plain HTML, for desktops where nothing opens Ordelin.chm. Copies the
# pages and the style sheet of help/ (kept in UTF-8, as a browser reads them) into OUTPUT and writes
# contents.html there, the contents of toc.hhc as a page of links.
# Inputs: SOURCE, OUTPUT.
file(REMOVE_RECURSE ${OUTPUT})
file(MAKE_DIRECTORY ${OUTPUT})
file(GLOB pages ${SOURCE}/*.html ${SOURCE}/*.css)
file(COPY ${pages} DESTINATION ${OUTPUT})

file(READ ${SOURCE}/toc.hhc toc)
# Only the list: the viewer's window settings before it mean nothing to a browser.
string(FIND "${toc}" "<ul>" first)
string(FIND "${toc}" "</body>" last)
if(first LESS 0 OR last LESS first)
  message(FATAL_ERROR "help/toc.hhc holds no list of contents")
endif()
math(EXPR length "${last} - ${first}")
string(SUBSTRING "${toc}" ${first} ${length} list)
string(REGEX REPLACE
  "<object type=\"text/sitemap\"><param name=\"Name\" value=\"([^\"]*)\"><param name=\"Local\" value=\"([^\"]*)\"></object>"
  "<a href=\"\\2\">\\1</a>" list "${list}")
if(list MATCHES "<object")
  message(FATAL_ERROR "help/toc.hhc has an entry this build cannot turn into a link")
endif()
file(WRITE ${OUTPUT}/contents.html
"<!DOCTYPE html>
<html lang=\"ru\">
<head>
<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">
<title>Справка Ordelin — содержание</title>
<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\">
</head>
<body>
<h1>Справка Ordelin — содержание</h1>
${list}</body>
</html>
")
