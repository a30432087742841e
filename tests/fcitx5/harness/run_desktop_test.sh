#!/bin/sh
# Runs one desktop test. A run whose desktop did not come up (exit 75) is tried again, twice
# at most; any other result, a failed assertion above all, stands as it is.
for attempt in 1 2 3; do
  "$@"
  status=$?
  [ "$status" -ne 75 ] && exit "$status"
  echo "run_desktop_test: the test desktop did not come up (attempt $attempt of 3)" >&2
done
exit 75
