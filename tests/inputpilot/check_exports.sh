#!/bin/sh
# Fails unless the library given exports exactly InputPilot's seven functions.
set -eu
expected="InputIme InstallInputPilot SetCurrentWindowImeAlphaNum SetCurrentWindowImeNative SetCurrentWindowImeOff SetCurrentWindowImeOn UninstallInputPilot"
actual=$(nm -D --defined-only "$1" | awk '{print $3}' | sort | tr '\n' ' ' | sed 's/ $//')
if [ "$actual" != "$expected" ]; then
  echo "exports of $1: $actual"
  echo "expected: $expected"
  exit 1
fi
