#!/bin/sh
# Fails unless the DLL given exports exactly the names given (in any order), undecorated:
#   check_dll_exports.sh OBJDUMP FILE.dll NAME...
set -eu
objdump=$1
dll=$2
shift 2
expected=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
actual=$("$objdump" -p "$dll" | awk '/\[Ordinal\/Name Pointer\] Table/ {table = 1; next}
  table && /^\t\[/ {print $NF; next} table {table = 0}' | sort | tr '\n' ' ')
if [ "$actual" != "$expected" ]; then
  echo "exports of $dll: $actual"
  echo "expected: $expected"
  exit 1
fi
