# Sourced by the program-driving tests of the database views after
# real_program.sh: `step` (keys, then a pause), and the program started on
# a table.

step() { xdotool key "$@"; sleep 0.5; }

# open_table PROGRAM TABLE [OPTION]: starts the program (its home $work) on
# TABLE, with OPTION (/E: the record view) when given; sets $pid and
# $window, the table's frame, which has the focus.
open_table() {
  HOME="$work" GSETTINGS_BACKEND=memory "$1" ${3:+"$3"} "$2" &
  pid=$!
  window=$(timeout 20 xdotool search --sync --name "^$(basename "$2" | sed 's/\./\\./g')" | head -1)
  [ -n "$window" ] || { echo "the program showed no window for the table"; exit 1; }
  xdotool windowfocus --sync "$window"
  sleep 1
}
