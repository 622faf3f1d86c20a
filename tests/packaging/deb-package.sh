#!/usr/bin/env bash
# The .debs as debian/ makes them, from this build rather than a build of
# their own (dpkg-buildpackage compiles everything again, which takes longer
# than the rest of the tests; it is run by hand, see the README): the build
# installed under /usr into debian/tmp, then the packaging half of dh's
# binary sequence. Checks one .deb a package and a -dbgsym one for each,
# their control fields and files, one compression, lintian's verdict (LINT
# ON) and the tools running from the unpacked tree.
# Usage: deb-package.sh BUILD_DIR VERSION WITH_APP SAMPLE_STREAM SOURCE_DIR LINT
set -uo pipefail
build=$1 version=$2 withApp=$3 sample=$4 source=$5 lint=$6
here=$(dirname "$0")
source "$here/common.sh"

for tool in dh dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup installs debhelper)" >&2; exit 1; }
done
if [ "$lint" = ON ] && ! command -v lintian >/dev/null; then
  echo "FAIL: lintian is missing (scripts/setup installs it)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/ravelin-$version
mkdir -p "$tree"
# debian/ with its changelog (a link to NEWS) as a file, and what its
# .docs file names.
cp -rL "$source/debian" "$tree/debian"
cp "$source/README.md" "$tree/"
if [ "$withApp" != ON ]; then
  # A build without the window packs the tools alone.
  sed -i '/^Package: ravelin$/,$d' "$tree/debian/control"
  rm "$tree/debian/ravelin.install"
fi
if ! DESTDIR=$tree/debian/tmp cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install failed" >&2
  exit 1
fi

# dh's binary sequence from its first step after the build, less the steps
# that would clean debian/tmp or install the build again.
mkdir "$work/out"
(
  cd "$tree" || exit 1
  dh binary --no-act --buildsystem=cmake | sed 's/^ *//' |
    sed -n '/^dh_testroot/,$p' | grep -vE '^(dh_prep|dh_auto_install|create-stamp)' |
    sed 's|^dh_builddeb|dh_builddeb --destdir='"$work/out"'|' >"$work/steps"
  while read -r step; do
    eval "$step" || { echo "FAIL: $step" >&2; exit 1; }
  done <"$work/steps"
) >"$work/dh.log" 2>&1 || { cat "$work/dh.log" >&2; echo "FAIL: the dh binary steps failed" >&2; exit 1; }

architecture=$(dpkg --print-architecture)
deb() { echo "$work/out/$1_${version}_$architecture.deb"; }
debug() { echo "$work/out/$1-dbgsym_${version}_$architecture.deb"; }
expected=(ravelin-tools)
[ "$withApp" = ON ] && expected+=(ravelin)
made=$(cd "$work/out" && ls -- *.deb | LC_ALL=C sort)
wanted=$(for package in "${expected[@]}"; do basename "$(deb "$package")"; basename "$(debug "$package")"; done |
  LC_ALL=C sort)
[ "$made" = "$wanted" ] || { echo "FAIL: dh made [${made//$'\n'/ }], not [${wanted//$'\n'/ }]" >&2; exit 1; }

for package in "${expected[@]}"; do
  field() { dpkg-deb -f "$(deb "$package")" "$1"; }
  [ "$(field Package)" = "$package" ] || fail "Package is '$(field Package)', not $package"
  [ "$(field Version)" = "$version" ] || fail "$package: Version is '$(field Version)', not $version"
  [[ $(field Depends) == *libc6* ]] || fail "$package: Depends '$(field Depends)' was not computed from the libraries"
  [ -z "$(field Homepage)" ] || fail "$package: a Homepage, though Ravelin has none: $(field Homepage)"
  [ "$(field Description | wc -l)" -gt 1 ] || fail "$package: no long Description"
  # One compression for every package.
  for file in "$(deb "$package")" "$(debug "$package")"; do
    members=$(ar t "$file" | tr '\n' ' ')
    [ "$members" = "debian-binary control.tar.xz data.tar.xz " ] || fail "$(basename "$file") holds $members"
  done
  dpkg-deb -x "$(deb "$package")" "$work/$package" || { echo "FAIL: dpkg-deb -x $package failed" >&2; exit 1; }
done

# The tools need no Qt and serve every architecture; the window needs the
# tools of its own version.
tools() { dpkg-deb -f "$(deb ravelin-tools)" "$1"; }
[[ $(tools Depends) != *qt* ]] || fail "ravelin-tools depends on Qt: $(tools Depends)"
[ "$(tools Multi-Arch)" = foreign ] || fail "ravelin-tools is Multi-Arch '$(tools Multi-Arch)', not foreign"
if [ "$withApp" = ON ]; then
  window=$(dpkg-deb -f "$(deb ravelin)" Depends)
  [[ $window == *"ravelin-tools (= $version)"* && $window == *libqt6widgets6* ]] ||
    fail "ravelin depends on '$window', not on ravelin-tools (= $version) and Qt"
fi
# What each package holds: the staged install's files, split as debian/
# splits them, with the documentation as dh puts it.
packageFiles() { (cd "$1/usr" && find . -type f -printf '%P\n' | grep -v '^share/doc/' | LC_ALL=C sort); }
expectedFiles() { expected_files "$1" | grep -v '^share/doc/'; }
diff <(expectedFiles tools) <(packageFiles "$work/ravelin-tools") >/dev/null ||
  fail "ravelin-tools holds other files than the install's tools"
for file in copyright changelog.gz README.md.gz; do
  [ -f "$work/ravelin-tools/usr/share/doc/ravelin-tools/$file" ] || fail "ravelin-tools has no doc/$file"
done
if [ "$withApp" = ON ]; then
  diff <(expectedFiles window) <(packageFiles "$work/ravelin") >/dev/null ||
    fail "ravelin holds other files than the install's window"
fi

# lintian, as strictly as a packager runs it, finds no error and no warning.
# The sanitizer builds are not for packages, and lintian takes its time.
if [ "$lint" = ON ]; then
  lintian --pedantic -I --fail-on error,warning "$work"/out/*.deb >"$work/lintian.log" 2>&1 ||
    fail "lintian --pedantic -I:"$'\n'"$(grep -E '^[EW]:' "$work/lintian.log" || cat "$work/lintian.log")"
fi

prefix=$work/ravelin-tools/usr
dump=$prefix/bin/ravelin-dump
[ "$("$dump" --version | head -1)" = "ravelin-dump (Ravelin) $version" ] || fail "the packed ravelin-dump --version is wrong"
cmp -s <("$dump" --labels --count 5 "$sample") <("$build/cli/ravelin-dump" --labels --count 5 "$sample") ||
  fail "the packed ravelin-dump lists the sample stream differently from the build's"

report
