#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The program under a file-size limit (ulimit -f) it runs into at its first start: it must live on and tell
# the user, not be killed by the signal the system sends on the first write past the limit.
# Usage: file_size_limit.sh <zindo binary>
set -u
zindo=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home XDG_DATA_HOME=$home/data QT_QPA_PLATFORM=offscreen sh -c 'ulimit -f 1; exec "$0"' "$zindo" \
    >"$home/out.log" 2>&1 &
pid=$!
sleep 5
if kill -0 "$pid" 2>/dev/null; then
    # Still running: the start-up is waiting on its message about the full disk.
    kill "$pid"
    wait "$pid" 2>/dev/null
    echo "PASS: the program lives on under the file-size limit"
    exit 0
fi
wait "$pid"
rc=$?
if [ "$rc" -gt 128 ]; then
    echo "FAIL: the program was killed by signal $((rc - 128)) under the file-size limit"
    cat "$home/out.log"
    exit 1
fi
echo "PASS: the program ended by itself (exit code $rc) under the file-size limit"
