#!/usr/bin/env bash
# A staged "cmake --install" of the build: every file in place and nothing
# else, the desktop entry, AppStream data, file type and manual pages valid,
# no RUNPATH, the completions offering what the programs accept, and the
# installed programs running.
# Usage: staged-install.sh BUILD_DIR VERSION WITH_APP SAMPLE_STREAM SOURCE_DIR PREFIX
# (PREFIX: the build's CMAKE_INSTALL_PREFIX, whose paths the manual pages
# name; the install is staged under it.)
set -uo pipefail
build=$1 version=$2 withApp=$3 sample=$4 source=$5 installPrefix=$6
here=$(dirname "$0")
source "$here/common.sh"

for tool in desktop-file-validate appstreamcli update-mime-database man lexgrog mandoc readelf; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A runtime directory of the runs' own: Qt warns on standard error without
# one, and the window's output is compared whole.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
fi
root=$work/root
prefix=$root$installPrefix

if ! DESTDIR=$root cmake --install "$build" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install failed" >&2
  exit 1
fi
check_file_list "$prefix" all "the staged install"

# No RUNPATH or RPATH: not into the build tree, and none needed at all.
for program in "$prefix"/bin/*; do
  paths=$(readelf -d "$program" | grep -E 'R(UN)?PATH') &&
    fail "${program#"$prefix"/} has $paths"
done

# The programs as installed.
[ "$("$prefix/bin/ravelin-dump" --version | head -1)" = "ravelin-dump (Ravelin) $version" ] ||
  fail "installed ravelin-dump --version does not print 'ravelin-dump (Ravelin) $version'"
"$prefix/bin/ravelin-genstream" --help | grep -q '^Usage: ravelin-genstream' ||
  fail "installed ravelin-genstream --help does not print its usage"
if [ "$withApp" = ON ]; then
  [ "$("$prefix/bin/ravelin" -platform offscreen --version 2>&1 | head -1)" = "ravelin (Ravelin) $version" ] ||
    fail "installed ravelin -platform offscreen --version does not print 'ravelin (Ravelin) $version'"
fi

# Manual pages, compressed as Debian's are: render without a warning, under
# their own name; mandoc's lint and lexgrog find nothing but help2man's
# date, which names only the month; every path a page names is installed.
for page in "$prefix"/share/man/man1/*.1.gz; do
  name=$(basename "$page" .1.gz)
  [[ $(file -b "$page") == *"max compression"* ]] || fail "$name.1.gz is not compressed with gzip -9"
  warnings=$(man --warnings -l "$page" 2>&1 >"$work/page.txt") || fail "man -l $name.1.gz failed"
  [ -z "$warnings" ] || fail "man --warnings -l $name.1.gz: $warnings"
  grep -qE "^ *$name +- " "$work/page.txt" || fail "$name.1 has no NAME line for $name"
  grep -q "EXAMPLES" "$work/page.txt" || fail "$name.1 lacks the EXAMPLES from docs/man"
  gunzip -c "$page" >"$work/page.1"
  lint=$(mandoc -T lint "$work/page.1" | grep -v "cannot parse date, using it verbatim")
  [ -z "$lint" ] || fail "mandoc -T lint $name.1: $lint"
  lexgrog "$work/page.1" >/dev/null || fail "lexgrog finds no whatis line in $name.1"
  paths=$(sed 's/\\-/-/g' "$work/page.1" | grep -oE "$installPrefix/[^ ]*[a-z]")
  [ -n "$paths" ] || fail "$name.1 names no installed file"
  for path in $paths; do
    [ -e "$root$path" ] || fail "$name.1 names $path, which is not installed"
  done
done

# ravelin-dump's page: its options and exit status in sections of their own,
# examples of --check, --summary and a pipe, and the README's reference
# tables, every problem among them.
man -l "$prefix/share/man/man1/ravelin-dump.1.gz" 2>/dev/null >"$work/dump.txt"
sections=$(grep -E '^[A-Z][A-Z ]+$' "$work/dump.txt" | tr '\n' ',')
[ "$sections" = "NAME,SYNOPSIS,DESCRIPTION,OPTIONS,EXIT STATUS,PROBLEMS,VERDICTS,JSON FIELDS,RECORD TYPES,ENVIRONMENT,EXAMPLES,AUTHOR,REPORTING BUGS,COPYRIGHT,SEE ALSO," ] ||
  fail "ravelin-dump.1 has the sections $sections"
# (Each section is cut out to a file first: grep -q ends a pipe early, which
# pipefail would count as a failure.)
section() { sed -n "/^$1/,/^$2/p" "$work/dump.txt" >"$work/section.txt"; }
section EXAMPLES AUTHOR
for example in "--check" "--summary" "|"; do
  grep -qF -- "$example" "$work/section.txt" || fail "ravelin-dump.1 has no example with $example"
done
section "EXIT STATUS" PROBLEMS
grep -qE '^ +130 +stopped by Ctrl-C' "$work/section.txt" ||
  fail "ravelin-dump.1 lacks the exit status 130 as one item"
section PROBLEMS VERDICTS
for problem in $(sed -n 's/^| `\([a-z0-9-]*\)` | \(chunk\|record\) |.*/\1/p' "$source/README.md"); do
  grep -qE "^ +$problem\$" "$work/section.txt" || fail "ravelin-dump.1 lacks the problem $problem"
done
section VERDICTS "JSON FIELDS"
for verdict in $(sed -n 's/^| `\([a-z-]*\)` | [0-9][^|]* |.*/\1/p' "$source/README.md"); do
  grep -qE "^ +$verdict( |\$)" "$work/section.txt" || fail "ravelin-dump.1 lacks the verdict $verdict"
done

# The file types: the database built from our package alone maps *.ty, *.ty+
# and the sample stream's first four bytes to the stream's type, and *.tmf to
# the archive's, a kind of tar file.
mimeXml=$prefix/share/mime/packages/ravelin.xml
mimeTypes=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$mimeXml")
mimeType=$(sed -n 1p <<<"$mimeTypes")
archiveType=$(sed -n 2p <<<"$mimeTypes")
[ -n "$mimeType" ] && [ -n "$archiveType" ] || fail "ravelin.xml declares not two mime-types: $mimeTypes"
mimeErrors=$(XDG_DATA_DIRS=$prefix/share update-mime-database "$prefix/share/mime" 2>&1) ||
  fail "update-mime-database failed: $mimeErrors"
[ -z "$mimeErrors" ] || fail "update-mime-database complains: $mimeErrors"
for glob in "$mimeType:*.ty" "$mimeType:*.ty+" "$archiveType:*.tmf"; do
  grep -qxF "50:$glob" "$prefix/share/mime/globs2" || fail "${glob#*:} does not map to ${glob%%:*}"
done
grep -qxF "$archiveType application/x-tar" "$prefix/share/mime/subclasses" ||
  fail "$archiveType is not a kind of tar file"
hex() { od -An -tx1 -v | tr -d ' \n'; }
magicHex=$(hex <"$prefix/share/mime/magic")
header=$(printf '[50:%s]\n' "$mimeType" | hex)
# ">0=", a 2-byte length 4, then the bytes.
match=3e303d0004$(head -c 4 "$sample" | hex)
[[ $magicHex == *"$header$match"* ]] ||
  fail "the magic of $mimeType is not the sample stream's first four bytes at offset 0"
if command -v gio >/dev/null; then
  cp "$sample" "$work/no-extension"
  for file in "$sample" "$work/no-extension"; do
    detected=$(XDG_DATA_HOME=$work/none XDG_DATA_DIRS=$prefix/share \
      gio info -a standard::content-type "$file" | sed -n 's/.*content-type: //p')
    [ "$detected" = "$mimeType" ] || fail "gio sees $(basename "$file") as '$detected', not $mimeType"
  done
fi

if [ "$withApp" = ON ]; then
  desktop=$prefix/share/applications/ravelin.desktop
  output=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed: $output"
  [ -z "$output" ] || fail "desktop-file-validate: $output"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no icon '$icon.svg' for Icon=$icon"
  grep -qxF "MimeType=$mimeType;$archiveType;" "$desktop" ||
    fail "the desktop entry does not open $mimeType and $archiveType"
  exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  [ -x "$prefix/bin/$exec" ] || fail "Exec=$exec is not an installed program"

  # The id is the program's name, not a reversed domain Ravelin does not
  # have: the one thing the validator may say.
  metainfo=$prefix/share/metainfo/ravelin.metainfo.xml
  output=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1)
  said=$(grep -E '^[EWI]: ' <<<"$output" | grep -v '^W: ravelin:[0-9]*: cid-desktopapp-is-not-rdns ravelin$')
  [ -z "$said" ] || fail "appstreamcli validate: $said"
  grep -q example <"$metainfo" && fail "the AppStream data names an example domain"
  # One release for every entry of NEWS, with its version and day.
  news=$(sed -n 's/^ravelin (\([^)]*\)).*/\1/p' "$source/NEWS" | tr '\n' ' ')
  releases=$(sed -n 's/.*<release version="\([^"]*\)" date="[0-9-]*">.*/\1/p' "$metainfo" | tr '\n' ' ')
  [ -n "$news" ] && [ "$releases" = "$news" ] || fail "the AppStream releases are [$releases], NEWS's [$news]"
  newest=$(date -u -d "@$(dpkg-parsechangelog -l "$source/NEWS" -S Timestamp)" +%Y-%m-%d)
  grep -qF "<release version=\"$version\" date=\"$newest\">" "$metainfo" ||
    fail "the AppStream release of $version is not dated $newest, as NEWS is"
  grep -qF "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" ||
    fail "the AppStream data does not launch $(basename "$desktop")"
  for type in "$mimeType" "$archiveType"; do
    grep -qF "<mediatype>$type</mediatype>" "$metainfo" || fail "the AppStream data lacks $type"
  done
  for binary in $(sed -n 's/.*<binary>\(.*\)<\/binary>.*/\1/p' "$metainfo"); do
    [ -x "$prefix/bin/$binary" ] || fail "the AppStream data provides $binary, which is not installed"
  done
fi

# Completions: the options each program's --help lists, the values it
# accepts, file names where a FILE goes.
completions=$prefix/share/bash-completion/completions
# An option's heading starts at column 2 ("-o, --offset") or 6 ("--all").
helpOptions() {
  "$1" --help | grep -oE '^(  -[a-zA-Z](, --[a-z0-9-]+)?|      --[a-z0-9-]+)' | tr ', ' '\n\n' | grep . |
    LC_ALL=C sort
}
touch "$work/stream one.ty"
complete_words() {
  # complete_words PROGRAM WORD...: what completing the last WORD offers, sorted.
  bash -c '
    compopt() { :; }
    source "$1" || exit 1
    function=$(complete -p "$2" | sed -n "s/.*-F \([^ ]*\).*/\1/p")
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    "$function"
    printf "%s\n" "${COMPREPLY[@]}"
  ' complete "$completions/$1" "$@" | grep . | LC_ALL=C sort
}
expect_completion() {
  # expect_completion "EXPECTED LINES" PROGRAM WORD...
  local expected=$1 got
  shift
  got=$(complete_words "$@")
  [ "$got" = "$expected" ] || fail "completing '$*' offers [${got//$'\n'/ }], expected [${expected//$'\n'/ }]"
}
expect_completion "$(helpOptions "$prefix/bin/ravelin-dump")" ravelin-dump ravelin-dump -
expect_completion "$(printf '%s\n' always auto never)" ravelin-dump ravelin-dump --color ''
expect_completion "always" ravelin-dump ravelin-dump --color = al
expect_completion "" ravelin-dump ravelin-dump --count ''
expect_completion "$work/stream one.ty" ravelin-dump ravelin-dump --labels "$work/stream"
expect_completion "$work/stream one.ty" ravelin-dump ravelin-dump -- "$work/stream"
expect_completion "$(helpOptions "$prefix/bin/ravelin-genstream")" ravelin-genstream ravelin-genstream -
# The kinds --adversarial takes, as its help lists them: "a, b or c".
kinds=$("$prefix/bin/ravelin-genstream" --help | tr '\n' ' ' | tr -s ' ' |
  sed -n 's/.*(takes only --seed): \([a-z, -]*\) or \([a-z-]*\) .*/\1, \2/p' | tr -d ' ' |
  tr ',' '\n' | LC_ALL=C sort)
[ -n "$kinds" ] || fail "ravelin-genstream --help lists no --adversarial kinds"
expect_completion "$kinds" ravelin-genstream ravelin-genstream --adversarial ''
expect_completion "$work/stream one.ty" ravelin-genstream ravelin-genstream --output "$work/stream"

# fish, asked as it asks when Tab is pressed; zsh's, read for its options
# and values (its completion system needs a terminal to run), and parsed.
fishWords() { fish --no-config -c "source $1; complete -C '$2'" | cut -f1 | LC_ALL=C sort -u; }
zshOptions() {
  sed 's/\[[^]]*\]//g' "$1" | grep -oE "(^  '|[{,'(])-{1,2}[a-zA-Z0-9-]+" | grep -oE -- '-{1,2}[a-zA-Z0-9-]+$' |
    LC_ALL=C sort -u
}
for program in ravelin-dump ravelin-genstream; do
  expected=$(helpOptions "$prefix/bin/$program")
  fishFile=$prefix/share/fish/vendor_completions.d/$program.fish
  zshFile=$prefix/share/zsh/vendor-completions/_$program
  if command -v fish >/dev/null; then
    got=$(fishWords "$fishFile" "$program -")
    [ "$got" = "$expected" ] || fail "fish completes '$program -' to [${got//$'\n'/ }], not [${expected//$'\n'/ }]"
  else
    fail "fish is missing (scripts/setup installs it)"
  fi
  if command -v zsh >/dev/null; then
    zsh -n "$zshFile" || fail "zsh cannot parse _$program"
  else
    fail "zsh is missing (scripts/setup installs it)"
  fi
  got=$(zshOptions "$zshFile")
  [ "$got" = "$expected" ] || fail "_$program offers [${got//$'\n'/ }], not [${expected//$'\n'/ }]"
done
if command -v fish >/dev/null; then
  got=$(fishWords "$prefix/share/fish/vendor_completions.d/ravelin-dump.fish" "ravelin-dump --color=")
  [ "$got" = "$(printf '%s\n' --color=always --color=auto --color=never)" ] ||
    fail "fish completes '--color=' to [${got//$'\n'/ }]"
  got=$(fishWords "$prefix/share/fish/vendor_completions.d/ravelin-genstream.fish" "ravelin-genstream --adversarial ")
  [ "$got" = "$kinds" ] || fail "fish completes '--adversarial ' to [${got//$'\n'/ }]"
fi
grep -qF "(auto always never)" "$prefix/share/zsh/vendor-completions/_ravelin-dump" ||
  fail "_ravelin-dump does not offer --color's values"

# The copyright file's licence is LICENSE's, word for word.
licence() { sed -n '/^License: Expat$/,$p' "$1" | tail -n +2 | sed 's/^ //; s/^\.$//'; }
diff <(licence "$prefix/share/doc/ravelin-tools/copyright") \
  <(sed -n '/^Copyright (c)/,$p' "$source/LICENSE" | tail -n +2 | sed '1{/^$/d}') >/dev/null ||
  fail "the copyright file's licence text is not LICENSE's"

# The manual pages are dated by NEWS's newest entry, not by the build clock.
month=$(LC_ALL=C date -u -d "@$(dpkg-parsechangelog -l "$source/NEWS" -S Timestamp)" '+%B %Y')
for page in "$prefix"/share/man/man1/*.1.gz; do
  gunzip -c "$page" | grep -q "^\.TH .* \"$month\"" || fail "$(basename "$page") is not dated $month"
done

report
