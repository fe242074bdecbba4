#!/bin/sh
# The program itself on a generated table, driven by real keys: Enter
# opens the current cell's editor, typed text goes in, Enter stores it,
# Escape and Enter leave the program. The table on disk is then read by
# python3-dbfread. Arguments: the program, lxrun, the screenshot folder.
# Exit status 77: skipped (no display, xdotool or dbfread).
program=$1 lxrun=$2 shots=$3
. "$(dirname "$0")/../../support/real_program.sh"
/usr/bin/python3 -c 'import dbfread' 2>/dev/null || { echo "python3-dbfread is not installed"; exit 77; }
table="$work/words.dbf"
"$lxrun" -e "LXDBCREATE('$table', 'WORD,C,12:GLOSS,C,16'), LXUSE('$table', '', 1, .T.), \
DBAPPEND(), FIELDPUT(1, 'kamen'), FIELDPUT(2, 'stone'), \
DBAPPEND(), FIELDPUT(1, 'voda'), FIELDPUT(2, 'water'), LXUSE()" >/dev/null || exit 1

HOME="$work" "$program" "$table" &
pid=$!
window=$(timeout 20 xdotool search --sync --name '^words\.dbf' | head -1)
[ -n "$window" ] || { echo "the program showed no window for the table"; exit 1; }
xdotool windowfocus --sync "$window"
step() { xdotool key --window "$window" "$@"; sleep 0.5; }
step Return
xdotool type --window "$window" tree
sleep 0.5
step Return
mkdir -p "$shots" && command -v xwd >/dev/null 2>&1 && xwd -id "$window" -out "$shots/real_program_edit.xwd"
step Escape
step Return
for _ in $(seq 1 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
if kill -0 "$pid" 2>/dev/null; then echo "the program did not end on Escape and Enter"; exit 1; fi
wait "$pid" || { echo "the program ended with a failure"; exit 1; }

# The table opens at its last record: that one holds the typed text.
words=$(/usr/bin/python3 -c "import dbfread, sys; print(' '.join(r['WORD'] for r in dbfread.DBF(sys.argv[1])))" "$table")
[ "$words" = "kamen treevoda" ] || { echo "words on disk: $words"; exit 1; }
