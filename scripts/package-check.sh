#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# CI: builds the Debian package, checks it with lintian and the desktop's validators, installs it, starts the
# installed program from its menu entry's command line under Xvfb (from /, as a menu does) until its main window is
# up, and removes the package again. Run as root on a machine the package may be installed on.
set -euo pipefail
cd "$(dirname "$0")/.."
make package
deb=$(ls -t build/zindo_*.deb | head -1)
echo "package-check: $deb"
lintian --fail-on error --no-tag-display-limit "$deb"
dpkg -i "$deb"
trap 'dpkg -r zindo >/dev/null 2>&1 || true' EXIT
entry=/usr/share/applications/org.zindo.Zindo.desktop
desktop-file-validate "$entry"
appstreamcli validate --no-net /usr/share/metainfo/org.zindo.Zindo.metainfo.xml
command=$(sed -n 's/^Exec=//p' "$entry")
home=$(mktemp -d)
chmod 755 "$home"
# The main window's title shows once the start-up (check, backup, first empty file) is done.
# As a menu starts it: from /, with nothing of this shell's environment but the display and a home.
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
    env -i PATH=/usr/bin:/bin HOME="$0" DISPLAY="$DISPLAY" XAUTHORITY="$XAUTHORITY" sh -c "cd / && exec $1" & pid=$!
    for i in $(seq 1 100); do
        if xwininfo -root -tree 2>/dev/null | grep -q "Enter/Edit Zindo Data"; then
            kill $pid; wait $pid 2>/dev/null; exit 0
        fi
        sleep 0.2
    done
    kill $pid 2>/dev/null; echo "package-check: the main window never showed"; exit 1' "$home" "$command"
[ -f "$home/.local/share/Zindo/roster.mdb" ] || { echo "package-check: no data file in the user's program folder"; exit 1; }
[ ! -e /roster.mdb ] && [ ! -e /zindo.ini ] || { echo "package-check: files written in the working folder"; exit 1; }
rm -rf "$home"
dpkg -r zindo
trap - EXIT
[ ! -e /usr/bin/zindo ] && [ ! -e "$entry" ] || { echo "package-check: files left after removal"; exit 1; }
echo "package-check: built, checked, installed, started from its menu command and removed"
