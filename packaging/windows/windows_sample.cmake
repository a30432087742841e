# cmake -DIN=sample.xml -DOUT=installed.xml -P windows_sample.cmake
# The samples as the Windows program installed by the installer reads them: every file is the
# user's, in %USERPROFILE% ("~/"): the learning dictionary, and SKK-JISYO.L (EUC-JP, as the SKK
# project ships it) where the user puts it.
file(READ ${IN} text)
string(REGEX REPLACE "(<learningdictionary[^>]* href=\")[^\"]*/([^/\"]+\")" "\\1~/\\2"
  text "${text}")
string(REGEX REPLACE "(<learningdictionary[^>]* href=\")([^~/\"][^\"]*\")" "\\1~/\\2"
  text "${text}")
string(REPLACE "/usr/share/skk/SKK-JISYO.L" "~/SKK-JISYO.L" text "${text}")
string(REGEX REPLACE "^(<\\?xml[^>]*>\n)" "\\1<!-- Installed form for Windows: the learning \
dictionary is in your profile folder (%USERPROFILE%), and so is SKK-JISYO.L, which you download \
from the SKK project. Copy this file to %USERPROFILE%\\\\tsumikifude.xml to change it. -->\n"
  text "${text}")
file(WRITE ${OUT} "${text}")
