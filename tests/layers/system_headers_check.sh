#!/bin/bash
# system_headers_check.sh ROOT FOLDER...: fails, naming file, line and header, when a source of a
# FOLDER under ROOT includes anything but the C++ standard library, the engine's named libraries
# (Boost, Loki, Xerces-C) and the project's own "folder/file.h" headers. windows.h, unistd.h and
# the like belong in text/ (the engine's calls to the system) or in a backend behind
# platform/desktop.h.
root=$1
shift
standard=" algorithm any array atomic bitset cassert cctype cerrno cfloat charconv chrono cinttypes
  climits clocale cmath codecvt complex condition_variable csetjmp csignal cstdarg cstddef cstdint
  cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception execution filesystem
  forward_list fstream functional future initializer_list iomanip ios iosfwd iostream istream
  iterator limits list locale map memory memory_resource mutex new numeric optional ostream queue
  random ratio regex scoped_allocator set shared_mutex sstream stack stdexcept streambuf string
  string_view system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set
  utility valarray variant vector "
standard=$(echo $standard)
standard=" $standard "

shopt -s nullglob
found=()
for folder in "$@"; do
  sources=("$root/$folder"/*.h "$root/$folder"/*.cpp)
  [ ${#sources[@]} -gt 0 ] || { echo "$root/$folder: no sources (wrong folder?)"; exit 1; }
  for file in "${sources[@]}"; do
    while IFS= read -r hit; do
      number=${hit%%:*}
      line=${hit#*:}
      if [[ $line =~ include[[:space:]]*\<([^\>]+)\> ]]; then
        header=${BASH_REMATCH[1]}
        [[ $standard == *" $header "* ]] && continue
        [[ $header =~ ^(boost|loki|xercesc)/ ]] && continue
      elif [[ $line =~ include[[:space:]]*\"([^\"]+)\" ]]; then
        header=${BASH_REMATCH[1]}
        [[ $header =~ ^[a-z0-9_]+/[a-z0-9_]+\.h$ ]] && continue
      else
        header=${line#*include}
      fi
      found+=("${file#"$root"/}:$number includes $header")
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file")
  done
done
if [ ${#found[@]} -gt 0 ]; then
  echo "system headers in $*: calls to the system go in text/, behind an interface of its own," \
    "or in a backend behind platform/desktop.h"
  printf '  %s\n' "${found[@]}"
  exit 1
fi
echo "$*: the standard library, Boost, Loki, Xerces-C and the project's own headers only"
