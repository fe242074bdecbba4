#!/bin/sh
# The program itself, driven by real keys, with another program (xclip)
# holding 300,000 characters of plain text on the clipboard: Ctrl+End goes
# to the record view's last field, Ctrl+V pastes there. The program lives
# on (an editor as wide as the pasted line was more than the X server
# would make, and GDK ended the program) and still answers keys. Then the
# same paste into the first field, a character field of 40, is refused
# once with the "too long" message when Down would leave the field, the
# text staying for the user to mend; the next Down, the text unchanged,
# gives it up for the field's stored text and leaves, with no second
# message, for the memo below, which takes what is typed. The record is
# read back from disk.
# Arguments: the program, lxrun, the screenshot folder.
# Exit status 77: skipped (no display, xdotool or xclip).
program=$1 lxrun=$2 shots=$3
. "$(dirname "$0")/../../support/real_program.sh"
command -v xclip >/dev/null 2>&1 || { echo "xclip is not installed"; exit 77; }
"$lxrun" -e "LXDBCREATE('rt4', 'WORD,C,40:TXT,V,10:GL,C,40'), LXUSE('rt4', '', 1, .T.), DBAPPEND(), \
FIELDPUT(1, 'alpha beta'), FIELDPUT(2, 'Qfirst line' + CHR(13) + CHR(10) + 'second'), \
FIELDPUT(3, '\\X0gloss\\x w'), LXUSE()" >/dev/null || exit 1
# xclip in the foreground, its own process ended with the test's.
python3 -c "print('abcdefghi ' * 30000, end='')" >"$work/long.txt"
xclip -quiet -i -selection clipboard -t UTF8_STRING "$work/long.txt" >/dev/null 2>&1 &
clip=$!
trap 'kill "$clip" "$pid" 2>/dev/null; rm -rf "$work"' EXIT
sleep 0.5

HOME="$work" GSETTINGS_BACKEND=memory "$program" /E "$work/rt4.dbf" 2>"$work/stderr" &
pid=$!
window=$(timeout 20 xdotool search --sync --name '^rt4\.dbf' | head -1)
[ -n "$window" ] || { echo "the program showed no window for the table"; exit 1; }
xdotool windowfocus --sync "$window"
sleep 1
step() { xdotool key "$@"; sleep 0.5; }
step ctrl+End
step ctrl+v
sleep 5
mkdir -p "$shots" && command -v xwd >/dev/null 2>&1 && xwd -id "$window" -out "$shots/real_program_long_paste.xwd"
kill -0 "$pid" 2>/dev/null || { echo "the program ended after the paste:"; cat "$work/stderr"; exit 1; }
# The paste is undone, and the program still takes keys: Ctrl+Z, then
# Ctrl+Home stores nothing new and leaves the table as it was.
step ctrl+z
step ctrl+Home
sleep 1
kill -0 "$pid" 2>/dev/null || { echo "the program ended:"; cat "$work/stderr"; exit 1; }
got=$("$lxrun" -e "(DBUSEAREA(.T., , 'rt4', , .T.), TRIM(FIELDGET(3)))")
[ "$got" = '\X0gloss\x w' ] || { echo "GL on disk: $got"; exit 1; }

# The message box, titled "Error", while one is up.
box() { xdotool search --onlyvisible --name '^Error$' 2>/dev/null | head -1; }
step End ctrl+v
sleep 2
step Down
sleep 1
shown=$(box)
[ -n "$shown" ] || { echo "no message when the text was too long for the field"; exit 1; }
xdotool windowfocus --sync "$shown"
step Return
xdotool windowfocus --sync "$window"
step Down
sleep 1
[ -z "$(box)" ] || { echo "the message came again at the next way out of the field"; exit 1; }
mkdir -p "$shots" && command -v xwd >/dev/null 2>&1 && xwd -id "$window" -out "$shots/real_program_long_paste_character.xwd"
xdotool type --delay 50 "X"
sleep 0.5
step Up
lxrun_until "(DBUSEAREA(.T., , 'rt4', , .T.), TRIM(FIELDGET(1)) + '|' + LEFT(FIELDGET(2), 7))" \
  "alpha beta|XQfirst" "WORD|TXT on disk"
