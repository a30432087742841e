#!/bin/sh
# Runs a command with a /dev/shm of its own where the system allows it (root, or user
# namespaces), so that a TsumikiFude running for the developer, holding the per-user block,
# neither disturbs the test nor is disturbed by it. Elsewhere the command runs as it is.
inner='mount -t tmpfs -o mode=1777 tmpfs /dev/shm && exec "$@"'
if unshare --mount sh -c 'mount -t tmpfs tmpfs /dev/shm' 2>/dev/null; then
  exec unshare --mount sh -c "$inner" sh "$@"
elif unshare --mount --map-root-user sh -c 'mount -t tmpfs tmpfs /dev/shm' 2>/dev/null; then
  exec unshare --mount --map-root-user sh -c "$inner" sh "$@"
fi
exec "$@"
