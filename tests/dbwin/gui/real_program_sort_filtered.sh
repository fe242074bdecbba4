#!/bin/sh
# The program itself, driven by real keys, on a table whose stored filter
# keeps the words with an "e": Assist > Sort onto the table itself by WORD,
# Yes to overwrite. The frame shows the sorted table from the first record
# the filter passes, no second frame opens on it, and a word typed there
# afterwards reaches the sorted table on disk.
# Arguments: the program, lxrun, the screenshot folder.
# Exit status 77: skipped (no display or no xdotool).
program=$1 lxrun=$2 shots=$3
. "$(dirname "$0")/../../support/real_program.sh"
"$lxrun" -e "LXDBCREATE('words', 'WORD,C,12'), LXUSE('words', '', 1, .T.), \
AEVAL({'ol', 'med', 'zhuk', 'emu', 'dom', 'led', 'abba'}, {|w| DBAPPEND(), FIELDPUT(1, w)}), LXUSE()" >/dev/null || exit 1
printf 'filter = "e" $ WORD\r\n' >words.inf
# The words on disk in record order, as another process reads them.
words() {
  "$lxrun" -e "(DBUSEAREA(.T., , 'words', , .T.), DBEVAL({|| QQOUT(TRIM(WORD) + ' ')}), '')" | tr -d '\n'
}
shot() { mkdir -p "$shots" && command -v xwd >/dev/null 2>&1 && xwd -root -out "$shots/real_program_sort_filtered_$1.xwd"; }

HOME="$work" GSETTINGS_BACKEND=memory "$program" "$work/words.dbf" &
pid=$!
window=$(timeout 20 xdotool search --sync --name '^words\.dbf' | head -1)
[ -n "$window" ] || { echo "the program showed no window for the table"; exit 1; }
xdotool windowfocus --sync "$window"
sleep 1
step() { xdotool key "$@"; sleep 0.7; }

step alt+a
step s
form=$(timeout 10 xdotool search --sync --name '^Sort$' | head -1)
[ -n "$form" ] || { shot form; echo "Assist > Sort showed no form"; exit 1; }
xdotool windowfocus --sync "$form"
sleep 0.5
xdotool type --delay 20 "$work/words.dbf"
step Tab Tab
xdotool type --delay 20 "WORD"
shot form
step Return
step Return
sleep 1
shot sorted
[ "$(words)" = "abba dom emu led med ol zhuk " ] || { echo "words on disk after the sort: $(words)"; exit 1; }
frames=$(xdotool search --name '^words\.dbf' | wc -l)
[ "$frames" -eq 1 ] || { echo "$frames windows show words.dbf after the sort"; exit 1; }

# The grid's current record is the first the filter passes (emu): Return
# opens its WORD, Q goes in front, Return stores it.
window=$(xdotool search --name '^words\.dbf' | head -1)
xdotool windowfocus --sync "$window"
step Return
xdotool type Q
sleep 0.5
step Return
shot edited
for _ in 1 2 3 4 5 6 7 8 9 10; do
  [ "$(words)" = "abba dom Qemu led med ol zhuk " ] && exit 0
  sleep 0.5
done
echo "words on disk after the edit: $(words)"
exit 1
