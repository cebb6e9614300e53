#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one test program (the arguments) and passes on its output and exit status. Under CI=true a test case that
# skipped, whatever its reason, fails the run: CI provides what the tests need (an X server, a normal user, CUPS),
# so a skip there means a test did not run, and a green run must not hide that.
if [ "${CI:-}" != true ]; then
    exec "$@"
fi
out=$(mktemp) || exit 1
child=
trap 'test -n "$child" && kill "$child" 2>/dev/null' INT TERM
"$@" >"$out" 2>&1 &
child=$!
wait "$child"
status=$?
cat "$out"
if [ "$status" -eq 0 ] && grep -q '^SKIP   :' "$out"; then
    echo "FAIL: a test case skipped under CI=true (see SKIP above), which counts as a failure"
    status=1
fi
rm -f "$out"
exit "$status"
