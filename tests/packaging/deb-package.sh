#!/usr/bin/env bash
# The .deb from "cpack -G DEB": its control fields, the same files as an
# install, and its programs running from the unpacked tree (stripped, so
# also compared with the build's listing of the sample stream).
# Usage: deb-package.sh BUILD_DIR VERSION WITH_APP SAMPLE_STREAM CPACK
# Exits 77 (skipped) when dpkg-deb or dpkg-shlibdeps is missing.
set -uo pipefail
build=$1 version=$2 withApp=$3 sample=$4 cpack=$5
here=$(dirname "$0")
source "$here/common.sh"

for tool in "$cpack" dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is missing (scripts/setup installs dpkg-dev)"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack -G DEB failed" >&2
  exit 1
fi
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: cpack made no single .deb: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = ravelin ] || fail "Package is '$(field Package)', not ravelin"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[[ $(field Depends) == *libc6* ]] || fail "Depends '$(field Depends)' was not computed from the libraries"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Section)" ] || fail "no Section"
[ "$(field Description | wc -l)" -gt 1 ] || fail "no long Description"

dpkg-deb -x "$deb" "$work/root" || { echo "FAIL: dpkg-deb -x failed" >&2; exit 1; }
prefix=$work/root/usr
check_file_list "$prefix" "$withApp" "the .deb"

dump=$prefix/bin/ravelin-dump
[ "$("$dump" --version)" = "ravelin-dump $version" ] || fail "the packed ravelin-dump --version is wrong"
"$dump" --help | grep -q '^Usage: ravelin-dump' || fail "the packed ravelin-dump --help prints no usage"
cmp -s <("$dump" --labels --count 5 "$sample") <("$build/cli/ravelin-dump" --labels --count 5 "$sample") ||
  fail "the packed ravelin-dump lists the sample stream differently from the build's"

report
