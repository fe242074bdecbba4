#!/bin/sh
# The program itself has a generated table open while a script sorts that
# table onto itself: the sort is refused (nothing replaced), and an edit
# typed into the program afterwards reaches the table on disk.
# Arguments: the program, lxrun, the screenshot folder.
# Exit status 77: skipped (no display or no xdotool).
program=$1 lxrun=$2 shots=$3
. "$(dirname "$0")/../../support/real_program.sh"
"$lxrun" -e "LXDBCREATE('slavet', 'WORD,C,12:GLOSS,V,6'), LXUSE('slavet', '', 1, .T.), \
DBAPPEND(), FIELDPUT(1, 'voda'), FIELDPUT(2, 'water'), \
DBAPPEND(), FIELDPUT(1, 'kamen'), FIELDPUT(2, 'stone'), LXUSE()" >/dev/null || exit 1
# The words on disk in record order, as another process reads them.
words() {
  "$lxrun" -e "(DBUSEAREA(.T., , 'slavet', , .T.), DBEVAL({|| QQOUT(TRIM(WORD) + ' ')}), '')" | tr -d '\n'
}

HOME="$work" "$program" "$work/slavet.dbf" &
pid=$!
window=$(timeout 20 xdotool search --sync --name '^slavet\.dbf' | head -1)
[ -n "$window" ] || { echo "the program showed no window for the table"; exit 1; }
xdotool windowfocus --sync "$window"
sleep 1

sorted=$("$lxrun" -e "LXUSE('slavet') > 0" -e "INDEX('slavet.ntx', 'WORD')" -e "'[' + SORT('slavet') + ']'" 2>"$work/sort.err")
[ "$sorted" = "$(printf '.T.\n.T.\n[]')" ] || { echo "the sort was not refused: $sorted"; cat "$work/sort.err"; exit 1; }
grep -q "Could not open slavet.dbf for exclusive access!" "$work/sort.err" || { cat "$work/sort.err"; exit 1; }
[ "$(words)" = "voda kamen " ] || { echo "words on disk after the sort: $(words)"; exit 1; }

# The program opened at the last record: Return opens its WORD, "tree" goes
# in front, Return stores it.
step() { xdotool key --window "$window" "$@"; sleep 0.5; }
step Return
xdotool type --window "$window" tree
sleep 0.5
step Return
mkdir -p "$shots" && command -v xwd >/dev/null 2>&1 && xwd -id "$window" -out "$shots/real_program_sort.xwd"
for _ in 1 2 3 4 5 6 7 8 9 10; do
  [ "$(words)" = "voda treekamen " ] && exit 0
  sleep 0.5
done
echo "words on disk after the edit: $(words)"
exit 1
