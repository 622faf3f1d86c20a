#!/usr/bin/env bash
# The .debs from "cpack -G DEB": one a package, their control fields, the
# files of each, lintian's verdict (LINT ON), and the tools running from the
# unpacked tree (stripped, so also compared with the build's listing of the
# sample stream).
# Usage: deb-package.sh BUILD_DIR VERSION WITH_APP SAMPLE_STREAM CPACK LINT
# Exits 77 (skipped) when dpkg-deb or dpkg-shlibdeps is missing.
set -uo pipefail
build=$1 version=$2 withApp=$3 sample=$4 cpack=$5 lint=$6
here=$(dirname "$0")
source "$here/common.sh"

for tool in "$cpack" dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is missing (scripts/setup installs dpkg-dev)"
    exit 77
  fi
done

if [ "$lint" = ON ] && ! command -v lintian >/dev/null; then
  echo "FAIL: lintian is missing (scripts/setup installs it)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack -G DEB failed" >&2
  exit 1
fi
# One .deb a package: ravelin-tools always, ravelin with the window.
architecture=$(dpkg --print-architecture)
deb() { echo "$work/out/$1_${version}_$architecture.deb"; }
expected=(ravelin-tools)
[ "$withApp" = ON ] && expected+=(ravelin)
made=$(cd "$work/out" && ls -- *.deb | LC_ALL=C sort)
wanted=$(for package in "${expected[@]}"; do basename "$(deb "$package")"; done | LC_ALL=C sort)
[ "$made" = "$wanted" ] ||
  { echo "FAIL: cpack made [${made//$'\n'/ }], not [${wanted//$'\n'/ }]" >&2; exit 1; }

for package in "${expected[@]}"; do
  field() { dpkg-deb -f "$(deb "$package")" "$1"; }
  [ "$(field Package)" = "$package" ] || fail "Package is '$(field Package)', not $package"
  [ "$(field Version)" = "$version" ] || fail "$package: Version is '$(field Version)', not $version"
  [[ $(field Depends) == *libc6* ]] || fail "$package: Depends '$(field Depends)' was not computed from the libraries"
  [ -n "$(field Maintainer)" ] || fail "$package: no Maintainer"
  [ -n "$(field Section)" ] || fail "$package: no Section"
  [ "$(field Description | wc -l)" -gt 1 ] || fail "$package: no long Description"
  dpkg-deb -x "$(deb "$package")" "$work/$package" || { echo "FAIL: dpkg-deb -x $package failed" >&2; exit 1; }
done

# The tools need no Qt and serve every architecture; the window needs the
# tools of its own version.
tools() { dpkg-deb -f "$(deb ravelin-tools)" "$1"; }
[[ $(tools Depends) != *qt* ]] || fail "ravelin-tools depends on Qt: $(tools Depends)"
[ "$(tools Multi-Arch)" = foreign ] || fail "ravelin-tools is Multi-Arch '$(tools Multi-Arch)', not foreign"
check_file_list "$work/ravelin-tools/usr" tools "ravelin-tools"
if [ "$withApp" = ON ]; then
  window=$(dpkg-deb -f "$(deb ravelin)" Depends)
  [[ $window == *"ravelin-tools (= $version)"* && $window == *libqt6widgets6* ]] ||
    fail "ravelin depends on '$window', not on ravelin-tools (= $version) and Qt"
  check_file_list "$work/ravelin/usr" window "ravelin"
fi

# lintian, as strictly as a packager runs it, finds no error and no warning.
# The sanitizer builds are not for packages, and lintian takes its time.
if [ "$lint" = ON ]; then
  lintian --pedantic -I --fail-on error,warning "$work"/out/*.deb >"$work/lintian.log" 2>&1 ||
    fail "lintian --pedantic -I:"$'\n'"$(grep -E '^[EW]:' "$work/lintian.log" || cat "$work/lintian.log")"
fi

prefix=$work/ravelin-tools/usr
dump=$prefix/bin/ravelin-dump
[ "$("$dump" --version)" = "ravelin-dump $version" ] || fail "the packed ravelin-dump --version is wrong"
"$dump" --help | grep -q '^Usage: ravelin-dump' || fail "the packed ravelin-dump --help prints no usage"
cmp -s <("$dump" --labels --count 5 "$sample") <("$build/cli/ravelin-dump" --labels --count 5 "$sample") ||
  fail "the packed ravelin-dump lists the sample stream differently from the build's"

report
