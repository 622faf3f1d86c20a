# Shared by the packaging tests: the files an installation holds, and a
# failure list reported at the end. The tests set withApp (ON or OFF).

failures=()
fail() { failures+=("$*"); }

report() {
  if [ ${#failures[@]} -gt 0 ]; then
    printf 'FAIL: %s\n' "${failures[@]}" >&2
    exit 1
  fi
}

# expected_files PART: every file under the prefix, sorted, of the package
# "tools" or "window", or of "all" (the tools, and the window when it is
# built: WITH_APP ON).
expected_files() {
  local part=$1
  {
    if [ "$part" = tools ] || [ "$part" = all ]; then
      echo bin/ravelin-dump
      echo bin/ravelin-genstream
      echo share/bash-completion/completions/ravelin-dump
      echo share/bash-completion/completions/ravelin-genstream
      echo share/doc/ravelin-tools/README.md.gz
      echo share/doc/ravelin-tools/changelog.gz
      echo share/doc/ravelin-tools/copyright
      echo share/fish/vendor_completions.d/ravelin-dump.fish
      echo share/fish/vendor_completions.d/ravelin-genstream.fish
      echo share/man/man1/ravelin-dump.1.gz
      echo share/man/man1/ravelin-genstream.1.gz
      echo share/zsh/vendor-completions/_ravelin-dump
      echo share/zsh/vendor-completions/_ravelin-genstream
    fi
    if [ "$part" = window ] || { [ "$part" = all ] && [ "$withApp" = ON ]; }; then
      echo bin/ravelin
      echo share/applications/ravelin.desktop
      echo share/doc/ravelin/changelog.gz
      echo share/doc/ravelin/copyright
      echo share/icons/hicolor/scalable/apps/ravelin.svg
      echo share/man/man1/ravelin.1.gz
      echo share/metainfo/ravelin.metainfo.xml
      echo share/mime/packages/ravelin.xml
    fi
  } | LC_ALL=C sort
}

# installed_files PREFIX: the files under PREFIX, relative and sorted.
installed_files() {
  (cd "$1" && find . -type f -printf '%P\n' | LC_ALL=C sort)
}

# check_file_list PREFIX PART WHAT
check_file_list() {
  local difference
  difference=$(diff <(expected_files "$2") <(installed_files "$1")) ||
    fail "$3 holds other files than expected (< missing, > extra):"$'\n'"$difference"
}
