# cmake -DLICENSE=LICENSE -DCONTACT="Name <mail>" -DOUT=copyright -P debian_copyright.cmake
# Debian's machine-readable copyright file, made from the project's LICENSE so that the two
# cannot differ: its copyright line becomes the Copyright field, the text after it the licence.
file(READ ${LICENSE} text)
if(NOT text MATCHES "\nCopyright \\(c\\) ([^\n]+)\n+(.+[^\n])\n*$")
  message(FATAL_ERROR "${LICENSE}: no \"Copyright (c)\" line followed by the licence text")
endif()
set(holder "${CMAKE_MATCH_1}")
set(body "${CMAKE_MATCH_2}")
# Continuation lines start with a space; a blank line inside the text is " .".
string(REPLACE "\n\n" "\n.\n" body "${body}")
string(REPLACE "\n" "\n " body " ${body}")
file(WRITE ${OUT} "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: TsumikiFude
Upstream-Contact: ${CONTACT}

Files: *
Copyright: ${holder}
License: Expat
${body}
")
