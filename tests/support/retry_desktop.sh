#!/usr/bin/env bash
# Runs one desktop test. Exit status 75 means its test desktop did not come up (see
# desktop_unavailable.h): only then is it run again, three tries in all. Any other status, a
# failed assertion included, is the result. Each try runs in a process group of its own, and
# whatever it left running is ended before the next try or the end.
tries=0
pid=
# A test's time-out ends this script: take the test's processes with it.
trap '[ -n "$pid" ] && kill -TERM -- "-$pid" 2>/dev/null; exit 143' TERM INT
while :; do
  tries=$((tries + 1))
  setsid "$@" &
  pid=$!
  wait "$pid"
  status=$?
  kill -TERM -- "-$pid" 2>/dev/null
  if [ "$status" -ne 75 ] || [ "$tries" -ge 3 ]; then
    exit "$status"
  fi
  echo "retry_desktop: the test desktop did not come up; try $((tries + 1)) of 3" >&2
done
