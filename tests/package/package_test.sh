#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the .deb from the build tree, unpacks it into a scratch root and
# checks what a user would get: the files, the package's dependencies, and the
# installed programs running.
# Usage: package_test.sh CPACK_COMMAND BUILD_DIR SCRATCH_DIR VERSION
set -euo pipefail
cpack=$1 build=$2 scratch=$3 version=$4

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$scratch"
mkdir -p "$scratch"
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB"; }
shopt -s nullglob
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one package, found ${#debs[@]}"
deb=${debs[0]}

[ "$(dpkg-deb -f "$deb" Package)" = morvane-ny ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libfparser libgmp10 libtbb12 libqt6widgets6 libstdc++6; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

root=$scratch/root
dpkg -x "$deb" "$root"
usr=$root/usr
for file in \
  bin/morvane-ny bin/morvane-search \
  share/man/man1/morvane-ny.1.gz share/man/man1/morvane-search.1.gz \
  share/applications/morvane-ny.desktop \
  share/icons/hicolor/scalable/apps/morvane-ny.svg \
  share/icons/hicolor/256x256/apps/morvane-ny.png \
  share/metainfo/org.morvane.newyear.metainfo.xml; do
  [ -f "$usr/$file" ] || fail "missing /usr/$file"
done
for program in morvane-ny morvane-search; do
  [ -x "$usr/bin/$program" ] || fail "$program is not executable"
  ! ldd "$usr/bin/$program" | grep 'not found' || fail "$program lacks a library"
done

# The terminal page is the program's own help: every option is in it.
page=$(gzip -dc "$usr/share/man/man1/morvane-search.1.gz")
page=${page//\\-/-}  # troff writes a hyphen as \-
for option in row year tolerance one-pair two-pairs three-pairs factorials threads \
  no-progress evaluator version; do
  [[ $page == *"--$option"* ]] || fail "the man page lacks --$option"
done
gzip -dc "$usr/share/man/man1/morvane-ny.1.gz" | grep -q '^\.SH DESCRIPTION' ||
  fail "the window's man page has no description"

appstreamcli validate --no-net "$usr/share/metainfo/org.morvane.newyear.metainfo.xml" ||
  fail "the metainfo does not validate"
desktop-file-validate "$usr/share/applications/morvane-ny.desktop" ||
  fail "the desktop entry does not validate"

[ "$("$usr/bin/morvane-search" --version)" = "morvane-search $version" ] || fail "--version"

expected=" :  4  +  3   +  2  + 1  = 10
 :  4  +  3   *  2  * 1  = 10
 :  4  +  3   *  2  / 1  = 10
 :  4  *  3   -  2  * 1  = 10
 :  4  *  3   -  2  / 1  = 10"
output=$("$usr/bin/morvane-search" --row 4 --year 10 2>"$scratch/search.err")
[ "$output" = "4 ? 3 ? 2 ? 1 = 10 Поехали! 
$expected
Поиск решений завершён." ] || fail "the installed search printed: $output"
grep -qx 'candidates evaluated: 64' "$scratch/search.err" || fail "counters: $(cat "$scratch/search.err")"
echo "package $(basename "$deb") checked"
