#!/bin/bash
# needs_no_library.sh FILE NAME: FILE, a shared object, names no library NAME among those it
# needs.
set -u
file=$1 name=$2
if ! needed=$(readelf -d "$file" | grep '(NEEDED)'); then
  echo "$file: no list of needed libraries (readelf -d)"
  exit 1
fi
if grep -F "[$name" <<<"$needed"; then
  echo "$file needs $name"
  exit 1
fi
echo "$file needs no $name"
