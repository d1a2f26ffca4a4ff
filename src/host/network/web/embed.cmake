# Turns the page's files into one header of C strings, so that the binary
# serves them with nothing installed beside it:
#   cmake -DOUT=web_assets.h -DDIR=src/host/network/web -P embed.cmake
# Each file FILE.EXT becomes kWebFileExt (index.html: kWebIndexHtml), its
# bytes as hexadecimal escapes, whatever they hold.
set(files index.html page.js page.css)
set(text "// Made by src/host/network/web/embed.cmake from the files beside it.\n#pragma once\n\n")
foreach(file ${files})
  file(READ ${DIR}/${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  # A string of at most a few hundred escapes a line.
  string(REGEX REPLACE "((\\\\x[0-9a-f][0-9a-f]){200})" "\\1\"\n    \"" escaped "${escaped}")
  string(REPLACE "." ";" parts ${file})
  set(name "kWeb")
  foreach(part ${parts})
    string(SUBSTRING ${part} 0 1 first)
    string(SUBSTRING ${part} 1 -1 rest)
    string(TOUPPER ${first} first)
    string(APPEND name ${first}${rest})
  endforeach()
  string(APPEND text "inline constexpr char ${name}[] =\n    \"${escaped}\";\n\n")
endforeach()
file(WRITE ${OUT}.new "${text}")
configure_file(${OUT}.new ${OUT} COPYONLY)
file(REMOVE ${OUT}.new)
