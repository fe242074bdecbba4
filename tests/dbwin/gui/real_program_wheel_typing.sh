#!/bin/sh
# The program itself, driven by real keys and the mouse wheel, in a record
# view 800 x 300 whose memo row is taller than the view: with WORD's row
# current, the wheel turned twice over the memo scrolls WORD out of view.
# A letter typed then brings WORD's row back to the top of the view with
# its editor over its value, where a click at the row's right end puts the
# caret after the text and the next letter goes there; PgDn stores the
# field. The record is read back from disk.
# Arguments: the program, lxrun, the screenshot folder.
# Exit status 77: skipped (no display or no xdotool).
program=$1 lxrun=$2 shots=$3
. "$(dirname "$0")/../../support/real_program.sh"
lines="'line 1'"
i=2
while [ $i -le 30 ]; do
  lines="$lines + CHR(13) + CHR(10) + 'line $i'"
  i=$((i + 1))
done
"$lxrun" -e "LXDBCREATE('g1', 'NUM,N,4:WORD,C,12:TXT,V,10:L1,C,1'), LXUSE('g1', '', 1, .T.), DBAPPEND(), \
FIELDPUT(1, 1), FIELDPUT(2, 'one'), FIELDPUT(3, $lines), FIELDPUT(4, 'x'), DBAPPEND(), FIELDPUT(1, 2), \
FIELDPUT(2, 'two'), LXUSE()" >/dev/null || exit 1

HOME="$work" GSETTINGS_BACKEND=memory "$program" /E "$work/g1.dbf" 2>"$work/stderr" &
pid=$!
window=$(timeout 20 xdotool search --sync --name '^g1\.dbf' | head -1)
[ -n "$window" ] || { echo "the program showed no window for the table"; exit 1; }
xdotool windowsize --sync "$window" 800 300
xdotool windowfocus --sync "$window"
sleep 1
step() { xdotool key "$@"; sleep 0.5; }
# The numeric field is hidden: Ctrl+Home makes WORD, the first row, current.
step Prior ctrl+Home
# The rows start below the menu bar and the tool bar, at about y = 67.
xdotool mousemove --window "$window" 400 150
sleep 0.3
xdotool click 5
sleep 0.3
xdotool click 5
sleep 0.5
xdotool type Q
sleep 0.5
xdotool mousemove --window "$window" 760 78 click 1
sleep 0.5
xdotool type Z
sleep 0.5
mkdir -p "$shots" && command -v xwd >/dev/null 2>&1 && xwd -id "$window" -out "$shots/real_program_wheel_typing.xwd"
step Next
lxrun_until "(DBUSEAREA(.T., , 'g1', , .T.), TRIM(FIELDGET(2)) + '|' + FIELDGET(4))" "QoneZ|x" "WORD|L1 on disk"
