# cmake -DIN=sample.xml -DOUT=installed.xml -P installed_sample.cmake
# Rewrites the places a sample names for an installed program: a learning dictionary named
# relative to the program goes to the user's data folder. (The samples already name Debian's own
# SKK-JISYO.L.)
file(READ ${IN} text)
set(original "${text}")
string(REGEX REPLACE "(<learningdictionary[^>]* href=\")([^~/\"][^\"]*\")"
  "\\1~/.local/share/tsumikifude/\\2" text "${text}")
# The sample's own notes name the learning file of a build tree: name the installed one.
string(REGEX REPLACE "beside the([ \n]+)program \\(build/bin/\\) the learning dictionary([ \n]+)"
  "the learning dictionary\\1~/.local/share/tsumikifude/" text "${text}")
# Say so near the top: the sample's own notes describe the files of a build tree.
if(NOT text STREQUAL original)
  string(REGEX REPLACE "^(<\\?xml[^>]*>\n)" "\\1<!-- Installed form: the learning dictionary is \
~/.local/share/tsumikifude/, the SKK dictionary /usr/share/skk/SKK-JISYO.L (package skkdic). -->\n"
    text "${text}")
endif()
file(WRITE ${OUT} "${text}")
