#!/usr/bin/env bash
# An install into a temporary prefix holds exactly the files the desktop needs, the menu entry and the AppStream
# description pass their validators, and pxm's manual shows the same usage lines as pxm --help.
# Usage: check_install_tree.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$2")
source "$(dirname "$0")/install_lib.sh"
need desktop-file-validate desktop-file-utils
need appstreamcli appstream

prefix=$work/prefix
install_build "$build" "$prefix"
app_id=example.phonarix.Phonarix

# Every file the install writes, and nothing else.
expected=$work/expected
{
  echo bin/phonarix
  echo bin/pxm
  echo libexec/phonarix/phonarix
  echo share/applications/$app_id.desktop
  echo share/man/man1/pxm.1
  echo share/metainfo/$app_id.metainfo.xml
  for size in 16 22 24 32 48 64 128 256; do echo "share/icons/hicolor/${size}x${size}/apps/phonarix.png"; done
  for module in "$build"/files/*.pxm; do echo "share/phonarix/files/${module##*/}"; done
} | sort >"$expected"
(cd "$prefix" && find . -type f -o -type l) | sed 's|^\./||' | sort >"$work/actual"
diff -u "$expected" "$work/actual" || fail "the installed files differ from the list above (- expected, + installed)"
[ "$(grep -c '^share/phonarix/files/' "$expected")" -eq 15 ] || fail "expected the fifteen sample documents"

for program in bin/phonarix bin/pxm libexec/phonarix/phonarix; do
  [ -x "$prefix/$program" ] || fail "$program is not executable"
done
for module in "$build"/files/*.pxm; do
  cmp -s "$module" "$prefix/share/phonarix/files/${module##*/}" || fail "${module##*/} differs from the build's"
done

# Icons: PNG of the size their folder names.
for size in 16 22 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/phonarix.png
  header=$(od -An -tx1 -N24 "$icon" | tr -d ' \n')
  [ "${header:0:16}" = 89504e470d0a1a0a ] || fail "$icon is not a PNG"
  [ $((16#${header:32:8})) -eq "$size" ] && [ $((16#${header:40:8})) -eq "$size" ] || fail "$icon is not ${size}x${size}"
done

desktop-file-validate "$prefix/share/applications/$app_id.desktop" || fail "desktop-file-validate rejected the menu entry"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli rejected the metainfo"
grep -q '^Name\[ru\]=' "$prefix/share/applications/$app_id.desktop" || fail "the menu entry has no Russian name"
grep -q "<release version=\"$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")\"" \
  "$prefix/share/metainfo/$app_id.metainfo.xml" || fail "the metainfo release is not the project's version"

# pxm --help and the manual's synopsis list the same commands with the same arguments. A help line may add a
# note after three spaces; the manual explains it in the command's own paragraph instead.
"$prefix/bin/pxm" --help | sed -n 's/^  \(pxm .*\)$/\1/p' | sed 's/   .*$//' | sort >"$work/help"
sed -n '/^\.SH SYNOPSIS/,/^\.SH/p' "$prefix/share/man/man1/pxm.1" | grep '^\\fBpxm ' |
  sed -e 's/\\f[BIR]//g' -e 's/\\-/-/g' | grep -vx 'pxm --help' | sort >"$work/synopsis"
[ -s "$work/help" ] || fail "pxm --help printed no usage lines"
diff -u "$work/help" "$work/synopsis" || fail "pxm --help and the synopsis of pxm.1 differ (- help, + manual)"
cmp -s "$source_dir/desktop/pxm.1" "$prefix/share/man/man1/pxm.1" || fail "the installed manual is not desktop/pxm.1"
echo "install tree: ok"
