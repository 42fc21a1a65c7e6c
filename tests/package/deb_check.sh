#!/usr/bin/env bash
# Builds the Debian package of a complete build, unpacks it into a scratch root and checks what it installs:
# the programs run, the manual pages format, the AppStream metainfo validates, lintian finds no error.
# Usage: deb_check.sh BUILD_DIR. Exit 77 (skipped) without the Debian tools.
set -euo pipefail
build=$(cd "$1" && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps man appstreamcli lintian; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: skipped"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/pkg/*.deb)
echo "package: $(basename "$deb")"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'
root=$work/root
dpkg -x "$deb" "$root"

for f in usr/bin/sorvel usr/bin/sorvel-cli usr/share/applications/sorvel.desktop usr/share/mime/packages/sorvel.xml \
         usr/share/icons/hicolor/scalable/apps/sorvel.svg usr/share/icons/hicolor/64x64/apps/sorvel.png \
         usr/share/metainfo/example.sorvel.Sorvel.metainfo.xml usr/share/man/man1/sorvel.1.gz \
         usr/share/man/man1/sorvel-cli.1.gz usr/share/bash-completion/completions/sorvel-cli \
         usr/share/kio/servicemenus/sorvel-extract.desktop usr/share/doc/sorvel/copyright; do
  [ -e "$root/$f" ] || { echo "missing in the package: /$f"; exit 1; }
done

"$root/usr/bin/sorvel-cli" --version
for page in sorvel sorvel-cli; do
  text=$(MANWIDTH=80 man -l "$root/usr/share/man/man1/$page.1.gz" 2>"$work/man.err")
  [ ! -s "$work/man.err" ] || { cat "$work/man.err"; exit 1; }
  grep -q "NAME" <<<"$text" || { echo "$page.1 shows no NAME section"; exit 1; }
done
appstreamcli validate --no-net "$root/usr/share/metainfo/example.sorvel.Sorvel.metainfo.xml"
bash -n "$root/usr/share/bash-completion/completions/sorvel-cli"
lintian --fail-on error "$deb"
echo "package check: ok"
