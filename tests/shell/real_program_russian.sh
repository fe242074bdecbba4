#!/bin/sh
# The program itself with the samples' configuration (which names the sample
# dictionary), driven by real keys: right Shift alone switches to the built-in
# Russian layout, and the keys n ` g k f z type "тёплая" into a C and a V
# field of a generated table; the table then holds the legacy code page's
# bytes, and F9 on the word in the cell editor opens the analysis of тёплый.
# A normal quit then leaves nothing in the program's temporary folder.
# Arguments: the program, lxrun, the samples folder (its configuration and
# dictionary are copied: the analysis writes its user dictionary beside them).
# Exit status 77: skipped (no display or no xdotool).
program=$1 lxrun=$2 samples=$3
. "$(dirname "$0")/../support/real_program.sh"
cp "$samples/config.str" "$work/" && cp -r "$samples/dictionary" "$work/" || exit 1
rm -f "$work/dictionary/user.dic" "$work/dictionary/user.ntx"
table="$work/words.dbf"
"$lxrun" -e "LXDBCREATE('$table', 'WORD,C,12:NOTE,V,10'), LXUSE('$table', '', 1, .T.), DBAPPEND(), LXUSE()" \
  >/dev/null || exit 1

mkdir "$work/tmp" || exit 1
HOME="$work" TMPDIR="$work/tmp" "$program" /C "$work/config.str" "$table" &
pid=$!
window=$(timeout 20 xdotool search --sync --name '^words\.dbf' | head -1)
[ -n "$window" ] || { echo "the program showed no window for the table"; exit 1; }
xdotool windowfocus --sync "$window"
# Real key presses (not events sent to the window): a modifier tapped alone
# is told from one held for a chord by its release.
step() { xdotool key "$@"; sleep 0.5; }
word() { step n grave g k f z; }
step Return
step Shift_R
word
step Return
step Right Return
word
step Return

# The bytes of тёплая in the legacy code page (ё is F1), in both fields.
stored=$("$lxrun" -e "DBUSEAREA(.T., , '$table', , .T.)" \
  -e "QOUT(TRIM(FIELDGET(1)) == FIELDGET(2), FIELDGET(2) == CHR(226)+CHR(241)+CHR(175)+CHR(171)+CHR(160)+CHR(239))" \
  -e "DBCLOSEAREA()" | tr -s ' \n' ' ')
case "$stored" in
  *".T. .T."*) ;;
  *) echo "the fields do not hold the typed word's bytes: $stored"; exit 1 ;;
esac

# F9 in the open editor of the V cell, the caret inside the word.
step Return
step Left F9
report=$(timeout 20 xdotool search --sync --name '^_morpho_' getwindowname | head -1)
[ -n "$report" ] || { echo "F9 opened no analysis"; exit 1; }
# "_morpho_XXXXXX.txt in /tmp/lexmere-XXXXXX/ - Editing"
file="$(echo "$report" | sed 's/^\(_morpho_[^ ]*\) in \(.*\/\) - .*$/\2\1/')"
[ -f "$file" ] || { echo "no report file: $report"; exit 1; }
# The source form тёплый: т, е with the stress mark BC, плый.
grep -q "Source form: $(printf '\342\245\274\257\253\353\251')" "$file" ||
  { echo "the analysis does not name тёплый:"; head -5 "$file"; exit 1; }
grep -q '^warm' "$file" || { echo "the analysis has no translation"; exit 1; }

# Esc closes the report's frame, Esc the table's, and OK in the box that
# asks quits: the report goes, and the temporary folder with it.
xdotool windowfocus --sync "$(xdotool search --name '^_morpho_' | head -1)"
step Escape
xdotool windowfocus --sync "$window"
step Escape
box=$(timeout 10 xdotool search --sync --onlyvisible --name '^Quit$' | head -1)
[ -n "$box" ] || { echo "Esc in the last frame asked nothing"; exit 1; }
xdotool windowfocus --sync "$box"
step Return
for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
kill -0 "$pid" 2>/dev/null && { echo "the program did not quit"; exit 1; }
[ -z "$(ls -A "$work/tmp")" ] || { echo "the program left behind:"; ls -R "$work/tmp"; exit 1; }
