# Sourced by the program-driving tests of the database views after
# real_program.sh: `step` (keys, then a pause), and the program started on
# a table and the table's text read back from disk.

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

# field_on_disk LXRUN TABLE FIELD EXPECTED: returns once field FIELD of the
# first record of TABLE on disk equals the expression EXPECTED (the program
# may take a moment to store it); otherwise shows the field and fails.
field_on_disk() {
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    got=$("$1" -e "(DBUSEAREA(.T., , '$2', , .T.), IIF(FIELDGET($3) == $4, '.T.', FIELDGET($3)))")
    [ "$got" = ".T." ] && return
    sleep 0.5
  done
  echo "field $3 of $2 on disk:"
  printf '%s\n' "$got" | od -c | head -20
  exit 1
}
