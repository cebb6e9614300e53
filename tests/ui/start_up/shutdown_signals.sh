#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The program itself ended from outside by SIGTERM (a logout, a shutdown), SIGHUP and SIGINT: it ends as its exit
# button does, by itself (exit code 0, not killed by the signal), with the window placement saved and the lock on
# the data folder given up (no roster.ldb left behind).
# Usage: shutdown_signals.sh <zindo binary>
set -u
zindo=$1
status=0
for sig in TERM HUP INT; do
    home=$(mktemp -d)
    folder=$home/data/Zindo
    HOME=$home XDG_DATA_HOME=$home/data QT_QPA_PLATFORM=offscreen "$zindo" >"$home/out.log" 2>&1 &
    pid=$!
    # The first start is done once the backup is made; the main window follows at once.
    i=0
    while [ ! -e "$folder/rostback.mdb" ] && [ $i -lt 600 ]; do
        sleep 0.1
        i=$((i + 1))
    done
    sleep 3
    if [ ! -e "$folder/roster.ldb" ]; then
        echo "FAIL: SIG$sig: the program did not start (no roster.ldb)"
        cat "$home/out.log"
        status=1
    fi
    kill -"$sig" "$pid"
    # A signal the program does not handle may be ignored (SIGINT is, for a program started in the background).
    i=0
    while kill -0 "$pid" 2>/dev/null && [ $i -lt 300 ]; do
        sleep 0.1
        i=$((i + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "FAIL: SIG$sig: the program did not end"
        kill -KILL "$pid"
    fi
    wait "$pid"
    rc=$?
    if [ "$rc" -ne 0 ]; then
        echo "FAIL: SIG$sig: exit code $rc"
        status=1
    elif [ -e "$folder/roster.ldb" ]; then
        echo "FAIL: SIG$sig: roster.ldb left behind"
        status=1
    elif [ ! -e "$folder/zindo.set" ]; then
        echo "FAIL: SIG$sig: the window placement was not saved"
        status=1
    else
        echo "PASS: SIG$sig ends the program as its exit button does"
    fi
    rm -rf "$home"
done
exit $status
