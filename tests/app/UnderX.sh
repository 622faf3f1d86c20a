#!/bin/sh
# Runs the window test of the outer size on a virtual X server (xvfb-run),
# under openbox or with no window manager at all:
#   UnderX.sh TESTS openbox|none
# Exits 77, which ctest counts as skipped, when Xvfb or openbox is missing.
filter=Form1Test.TheFrameHasTheDesignedOuterSize
# openbox runs its startup command from another folder.
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
# Under the sanitizers: what D-Bus keeps is not ours (XLeaks.supp).
LSAN_OPTIONS="suppressions=$(dirname "$self")/XLeaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS

case "$1" in
--inside-openbox) # on the X server: openbox runs the test once it manages the display
  status=$(mktemp)
  openbox --startup "$self --run $2 $status"
  code=$(cat "$status")
  rm -f "$status"
  exit "${code:-1}"
  ;;
--run) # started by openbox
  QT_QPA_PLATFORM=xcb RAVELIN_WINDOW_MANAGER=openbox "$2" --gtest_filter="$filter"
  echo $? >"$3"
  exec openbox --exit
  ;;
esac

tests=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
manager=$2
if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v Xvfb >/dev/null 2>&1; then
  echo "Skipped: needs Xvfb (apt-get install xvfb xauth)"
  exit 77
fi
screen="-screen 0 1280x800x24"
case "$manager" in
none)
  exec xvfb-run -a -s "$screen" env QT_QPA_PLATFORM=xcb "$tests" --gtest_filter="$filter"
  ;;
openbox)
  if ! command -v openbox >/dev/null 2>&1; then
    echo "Skipped: needs openbox (apt-get install openbox)"
    exit 77
  fi
  exec xvfb-run -a -s "$screen" "$self" --inside-openbox "$tests"
  ;;
esac
echo "UnderX.sh: no such window manager here: $manager" >&2
exit 2
