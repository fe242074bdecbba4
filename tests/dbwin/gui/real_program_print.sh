#!/bin/sh
# The program itself, driven by real keys, prints a generated table whose
# text field holds a footnote number and its note through File > Print:
# Esc leaves the print options, Return takes the page options, and the
# printout (the table's name with ".rtf", read back from disk) holds the
# note as a footnote, never its "\N1\n" block. The printout opens as it is
# on disk: Esc closes it without asking to save it.
# Arguments: the program, lxrun, the screenshot folder.
# Exit status 77: skipped (no display or no xdotool).
program=$1 lxrun=$2 shots=$3
. "$(dirname "$0")/../../support/real_program.sh"
table="$work/entries.dbf"
"$lxrun" -e "LXDBCREATE('$table', 'WORD,C,10:COMMENT,V,10'), LXUSE('$table', '', 1, .T.), \
DBAPPEND(), FIELDPUT(1, 'voda'), \
FIELDPUT(2, 'Eng. water.' + CHR(30) + '1' + CHR(31) + CHR(13) + CHR(10) + '\\N1\\n A nasal infix in Lithuanian.'), \
LXUSE()" >/dev/null || exit 1

step() { xdotool key "$@"; sleep 0.7; }
# Waits for a window whose name matches; its id.
window_named() { timeout "${2:-10}" xdotool search --sync --name "$1" | head -1; }

HOME="$work" "$program" "$table" &
pid=$!
window=$(window_named '^entries\.dbf' 20)
[ -n "$window" ] || { echo "the program showed no window for the table"; exit 1; }
xdotool windowfocus --sync "$window"
sleep 1
step alt+f
step p
[ -n "$(window_named '^entries\.prt')" ] || { echo "File > Print showed no print options"; exit 1; }
step Escape
[ -n "$(window_named '^Print$')" ] || { echo "leaving the print options showed no Print dialog"; exit 1; }
step Return
printout=$(window_named '^entries\.rtf in ')
[ -n "$printout" ] || { echo "the printout did not open"; exit 1; }
sleep 1
mkdir -p "$shots" && command -v xwd >/dev/null 2>&1 && xwd -id "$printout" -out "$shots/real_program_print.xwd"

rtf="$work/entries.rtf"
grep -q 'footnote[^}]*A nasal infix in Lithuanian' "$rtf" || { echo "the printout has no footnote:"; cat "$rtf"; exit 1; }
if grep -q 'N1' "$rtf"; then
  echo "the printout shows the note's block:"
  cat "$rtf"
  exit 1
fi

xdotool windowfocus --sync "$printout"
step Escape
for _ in 1 2 3 4 5 6 7 8 9 10; do
  [ -n "$(xdotool search --name '^Exit$')" ] && { echo "closing the unchanged printout asked to save it"; exit 1; }
  [ -z "$(xdotool search --name '^entries\.rtf in ')" ] && exit 0
  sleep 0.5
done
echo "Esc did not close the printout"
exit 1
