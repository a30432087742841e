#!/bin/bash
# include_check.sh COMPILER OWN ABOVE [INCLUDE_DIR...]: with only the include paths given (a
# library's), header OWN compiles and header ABOVE is not found.
compiler=$1 own=$2 above=$3
shift 3
flags=()
for dir in "$@"; do flags+=("-I$dir"); done
compile() { printf '#include "%s"\n' "$1" | "$compiler" -std=c++17 -fsyntax-only "${flags[@]}" -x c++ - 2>&1; }

if ! out=$(compile "$own"); then
  echo "$own does not compile with the library's include paths:"
  echo "$out"
  exit 1
fi
if out=$(compile "$above"); then
  echo "$above compiles with the library's include paths: it sees the layer above it"
  exit 1
fi
if ! grep -qF "$above: No such file" <<<"$out"; then
  echo "$above did not compile, but not for want of the file:"
  echo "$out"
  exit 1
fi
echo "$own compiles; $above is not found"
