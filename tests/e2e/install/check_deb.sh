#!/usr/bin/env bash
# cpack builds the Debian package: it holds the installed tree under /usr, and its dependencies come from the
# libraries the binaries link (Qt, liblzma, the C++ library), none written by hand.
# Usage: check_deb.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
source "$(dirname "$0")/install_lib.sh"
need dpkg-deb dpkg
need dpkg-shlibdeps dpkg-dev

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/out/phonarix_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single phonarix_*.deb"
deb=${debs[0]}
echo "package: ${deb##*/} ($(stat -c %s "$deb") bytes)"

dpkg-deb --contents "$deb" | awk '{print $NF}' | sed 's|^\./||' | grep -v '/$' | sort >"$work/contents"
cat "$work/contents"
for path in usr/bin/phonarix usr/bin/pxm usr/libexec/phonarix/phonarix usr/share/man/man1/pxm.1 \
  usr/share/applications/example.phonarix.Phonarix.desktop usr/share/metainfo/example.phonarix.Phonarix.metainfo.xml \
  usr/share/icons/hicolor/48x48/apps/phonarix.png usr/share/phonarix/files/faq.pxm; do
  grep -qx "$path" "$work/contents" || fail "the package lacks /$path"
done
[ "$(grep -c '^usr/share/phonarix/files/.*\.pxm$' "$work/contents")" -eq 15 ] || fail "the package lacks sample documents"

depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for package in libqt6widgets6 libqt6gui6 libqt6core6 libqt6printsupport6 liblzma5 libcurl4 libstdc++6 libc6; do
  [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] || fail "Depends lacks $package"
done
# libcurl is opened, not linked, and one older than 7.85 is refused: the version is stated by hand.
[[ ", $depends," == *", libcurl4 (>= 7.85.0),"* ]] || fail "Depends lacks libcurl4 (>= 7.85.0)"
# The launcher tells a failure on the desktop with notify-send where it is installed.
[[ ", $(dpkg-deb --field "$deb" Recommends)," == *", libnotify-bin,"* ]] || fail "Recommends lacks libnotify-bin"
[ "$(dpkg-deb --field "$deb" Package)" = phonarix ] || fail "the package is not named phonarix"
echo "deb: ok"
