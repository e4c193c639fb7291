#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the .deb from the build tree, has lintian check it as Debian checks
# its own packages, unpacks it into a scratch root and checks what a user
# would get: the files, the package's dependencies, the hardening of the
# programs, and the installed programs running.
# Usage: package_test.sh CPACK_COMMAND BUILD_DIR SCRATCH_DIR VERSION LIBRARY...
# (the Debian libraries the package must depend on)
set -euo pipefail
cpack=$1 build=$2 scratch=$3 version=$4
shift 4
libraries=("$@")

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

# Any error or warning fails, and so do the notes on what Debian's own builds
# always have: hardened programs without a .comment section, and a desktop
# entry with keywords.
lintian_status=0
lintian --display-info "$deb" >"$scratch/lintian.log" 2>&1 || lintian_status=$?
cat "$scratch/lintian.log"
grep -qE '^[EW]: ' "$scratch/lintian.log" && fail "lintian reports errors or warnings"
grep -qE '^I: .*(hardening-|binary-has-unneeded-section|desktop-entry-lacks-keywords)' \
  "$scratch/lintian.log" && fail "lintian notes a build or desktop entry short of Debian's"
[ $lintian_status -eq 0 ] || fail "lintian exited with $lintian_status"

[ "$(dpkg-deb -f "$deb" Package)" = morvane-ny ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in "${libraries[@]}"; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
[[ $depends == *"fonts-liberation | fonts-dejavu-extra"* ]] || fail "Depends lacks the window's fonts: $depends"

root=$scratch/root
dpkg -x "$deb" "$root"
usr=$root/usr
for file in \
  bin/morvane-ny bin/morvane-search \
  share/man/man1/morvane-ny.1.gz share/man/man1/morvane-search.1.gz \
  share/applications/morvane-ny.desktop \
  share/icons/hicolor/scalable/apps/morvane-ny.svg \
  share/icons/hicolor/256x256/apps/morvane-ny.png \
  share/metainfo/org.morvane.newyear.metainfo.xml \
  share/doc/morvane-ny/copyright share/doc/morvane-ny/changelog.gz; do
  [ -f "$usr/$file" ] || fail "missing /usr/$file"
done
for program in morvane-ny morvane-search; do
  binary=$usr/bin/$program
  [ -x "$binary" ] || fail "$program is not executable"
  ! ldd "$binary" | grep 'not found' || fail "$program lacks a library"
  # Hardened as dpkg-buildflags asks: PIE, relocations read-only and bound
  # at start, the stack protector and fortified functions in use.
  readelf -h "$binary" | grep -q 'Type: *DYN' || fail "$program is not position-independent"
  readelf -lW "$binary" | grep -q GNU_RELRO || fail "$program has no read-only relocations"
  readelf -dW "$binary" | grep -qE 'FLAGS.*\bNOW\b|BIND_NOW' || fail "$program is not bound at start"
  symbols=$(readelf --dyn-syms -W "$binary")
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program has no stack protector"
  grep -qE '__[a-z]+_chk@' <<<"$symbols" || fail "$program uses no fortified function"
  ! readelf -SW "$binary" | grep -q '\.comment' || fail "$program keeps its .comment section"
done

# The copyright file is machine-readable, and the changelog is of this version.
head -1 "$usr/share/doc/morvane-ny/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
grep -qx 'License: Expat' "$usr/share/doc/morvane-ny/copyright" || fail "the copyright file names no MIT (Expat) licence"
gzip -dc "$usr/share/doc/morvane-ny/changelog.gz" >"$scratch/changelog"
[ "$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)" = "$version" ] ||
  fail "the changelog's latest entry is not version $version"
grep -q '<project_license>MIT</project_license>' "$usr/share/metainfo/org.morvane.newyear.metainfo.xml" ||
  fail "the metainfo does not name the MIT licence"

# The terminal page is the program's own help: every option is in it.
page=$(gzip -dc "$usr/share/man/man1/morvane-search.1.gz")
page=${page//\\-/-}  # troff writes a hyphen as \-
for option in row year tolerance one-pair two-pairs three-pairs factorials threads \
  no-progress evaluator format essential-brackets tally version; do
  [[ $page == *"--$option"* ]] || fail "the man page lacks --$option"
done
# Its examples are written out for the page: each line of them is there.
while IFS= read -r line; do
  line=${line#"${line%%[! ]*}"}
  [[ $page == *"$line"* ]] || fail "the man page lacks the example line: $line"
done < <("$usr/bin/morvane-search" --help | sed -n '/^Examples:$/,$p' | tail -n +2)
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
