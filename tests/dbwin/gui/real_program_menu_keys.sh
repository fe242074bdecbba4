#!/bin/sh
# The program itself, record view of a generated table, the editor open on
# a Cyrillic word: Alt+R opens the Record menu and the next key belongs to
# the menu ("a" chooses "&Append record"), not to the field. Real key
# presses (xdotool through XTEST); the table is read back from disk.
# Arguments: the program, lxrun, the screenshot folder.
# Exit status 77: skipped (no display or no xdotool).
program=$1 lxrun=$2 shots=$3
. "$(dirname "$0")/../../support/real_program.sh"
table="$work/fruit.dbf"
"$lxrun" -e "LXDBCREATE('$table', 'RU,V,10:EN,C,10'), LXUSE('$table', '', 1, .T.), \
DBAPPEND(), FIELDPUT(1, UTF8_TO_LXM('абрикос')), FIELDPUT(2, 'apricot'), DBGOTO(1), LXUSE()" >/dev/null || exit 1

HOME="$work" "$program" /E "$table" &
pid=$!
window=$(timeout 20 xdotool search --sync --name '^fruit\.dbf' | head -1)
[ -n "$window" ] || { echo "the program showed no window for the table"; exit 1; }
xdotool windowfocus --sync "$window"
sleep 1
step() { xdotool key "$@"; sleep 0.7; }
# The editor is open on RU, the caret at the word's start. Alt+R opens the
# Record menu, "a" chooses "&Append record", Return confirms its question.
step alt+r
step a
mkdir -p "$shots" && command -v xwd >/dev/null 2>&1 && xwd -root -out "$shots/real_program_menu_keys.xwd"
step Return
# Leave whatever editor is open, so that anything typed would be stored.
step Up
sleep 1

# A loaded display may take a moment to append: a few looks before failing.
for _ in 1 2 3 4 5 6 7 8 9 10; do
  stored=$("$lxrun" -e "(DBUSEAREA(.T., , '$table', , .T.), DBGOTO(1), \
IIF(FIELDGET(1) == UTF8_TO_LXM('абрикос'), 'kept', 'changed: ' + UTF8(FIELDGET(1))) + ' ' + STR(LASTREC(), 1))")
  [ "$stored" = "kept 2" ] && exit 0
  sleep 0.5
done
echo "after Alt+R, a, Return: $stored (expected the word kept and a record appended)"
exit 1
