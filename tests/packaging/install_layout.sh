#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch DESTDIR under a chosen prefix and checks what lands there: the program, the menu
# entry and metainfo (each validated by the desktop's own tools), every icon, the manual page and the licence; and
# that nothing lands outside the prefix.
# Usage: install_layout.sh <build folder>
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=/opt/zindo-test
DESTDIR="$scratch" cmake --install "$build" --prefix "$prefix" >/dev/null
root="$scratch$prefix"
fail=0
expect() {
    if [ ! -f "$root/$1" ]; then echo "FAIL: $1 was not installed"; fail=1; fi
}
expect bin/zindo
[ -x "$root/bin/zindo" ] || { echo "FAIL: bin/zindo is not executable"; fail=1; }
expect share/applications/org.zindo.Zindo.desktop
expect share/metainfo/org.zindo.Zindo.metainfo.xml
for size in 16 22 24 32 48 64 128 256; do
    expect "share/icons/hicolor/${size}x${size}/apps/org.zindo.Zindo.png"
    if [ -f "$root/share/icons/hicolor/${size}x${size}/apps/org.zindo.Zindo.png" ]; then
        got=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' \
              "$root/share/icons/hicolor/${size}x${size}/apps/org.zindo.Zindo.png")
        [ "$got" = "${size}x${size}" ] || { echo "FAIL: the ${size}x${size} icon is $got"; fail=1; }
    fi
done
expect share/icons/hicolor/scalable/apps/org.zindo.Zindo.svg
expect share/man/man1/zindo.1.gz
expect share/doc/zindo/copyright
expect share/doc/zindo/changelog.gz
# Only the prefix is written.
outside=$(cd "$scratch" && find . -mindepth 1 -not -path ".$prefix" -not -path ".$prefix/*" -not -path ./opt | head -5)
[ -z "$outside" ] || { echo "FAIL: installed outside the prefix: $outside"; fail=1; }
desktop-file-validate "$root/share/applications/org.zindo.Zindo.desktop" || { echo "FAIL: desktop-file-validate"; fail=1; }
appstreamcli validate --no-net "$root/share/metainfo/org.zindo.Zindo.metainfo.xml" >/dev/null ||
    { appstreamcli validate --no-net "$root/share/metainfo/org.zindo.Zindo.metainfo.xml"; echo "FAIL: appstreamcli validate"; fail=1; }
grep -q '^Exec=zindo$' "$root/share/applications/org.zindo.Zindo.desktop" || { echo "FAIL: Exec is not the installed program"; fail=1; }
zcat "$root/share/man/man1/zindo.1.gz" | groff -man -ww -z || { echo "FAIL: the manual page has groff warnings"; fail=1; }
[ $fail -eq 0 ] && echo "install layout: all files in place under $prefix"
exit $fail
