# Shared by the packaging tests: the files an installation holds, and a
# failure list reported at the end.

failures=()
fail() { failures+=("$*"); }

report() {
  if [ ${#failures[@]} -gt 0 ]; then
    printf 'FAIL: %s\n' "${failures[@]}" >&2
    exit 1
  fi
}

# expected_files WITH_APP: every file under the prefix, sorted. The window's
# entry, icon, AppStream data and manual page come only with the window.
expected_files() {
  local withApp=$1
  {
    echo bin/ravelin-dump
    echo bin/ravelin-genstream
    echo share/bash-completion/completions/ravelin-dump
    echo share/bash-completion/completions/ravelin-genstream
    echo share/doc/ravelin/copyright
    echo share/man/man1/ravelin-dump.1
    echo share/man/man1/ravelin-genstream.1
    echo share/mime/packages/ravelin.xml
    if [ "$withApp" = ON ]; then
      echo bin/ravelin
      echo share/applications/ravelin.desktop
      echo share/icons/hicolor/scalable/apps/ravelin.svg
      echo share/man/man1/ravelin.1
      echo share/metainfo/org.example.ravelin.metainfo.xml
    fi
  } | LC_ALL=C sort
}

# installed_files PREFIX: the files under PREFIX, relative and sorted.
installed_files() {
  (cd "$1" && find . -type f -printf '%P\n' | LC_ALL=C sort)
}

# check_file_list PREFIX WITH_APP WHAT
check_file_list() {
  local difference
  difference=$(diff <(expected_files "$2") <(installed_files "$1")) ||
    fail "$3 holds other files than expected (< missing, > extra):"$'\n'"$difference"
}
