#!/bin/sh
# The program itself, driven by real keys, with another program (xclip) on
# the clipboard offering RTF with a footnote in each of its two forms. Ctrl+V
# in the record view's editor of a field that keeps notes puts the numbers
# in the text and the notes after it; in a character field the notes are
# left out with their numbers. The record is read back from disk (the
# field's stored text may end in a line end after its last note).
# Arguments: the program, lxrun, the screenshot folder.
# Exit status 77: skipped (no display, xdotool or xclip).
program=$1 lxrun=$2 shots=$3
. "$(dirname "$0")/../../support/real_program.sh"
command -v xclip >/dev/null 2>&1 || { echo "xclip is not installed"; exit 77; }
"$lxrun" -e "LXDBCREATE('entries', 'WORD,C,20:COMMENT,V,10'), LXUSE('entries', '', 1, .T.), \
DBAPPEND(), FIELDPUT(1, 'voda'), FIELDPUT(2, 'water'), LXUSE()" >/dev/null || exit 1
printf '%s' '{\rtf1\ansi Word{\footnote One note.} and{\*\footnote Two.}}' >"$work/clip.rtf"
xclip -quiet -i -selection clipboard -t text/rtf "$work/clip.rtf" >/dev/null 2>&1 &
clip=$!

HOME="$work" GSETTINGS_BACKEND=memory "$program" /E "$work/entries.dbf" &
pid=$!
trap 'kill "$clip" "$pid" 2>/dev/null; rm -rf "$work"' EXIT
window=$(timeout 20 xdotool search --sync --name '^entries\.dbf' | head -1)
[ -n "$window" ] || { echo "the program showed no window for the table"; exit 1; }
xdotool windowfocus --sync "$window"
sleep 1
step() { xdotool key "$@"; sleep 0.5; }
# The editor opens on WORD: End, Ctrl+V, Down to COMMENT (storing WORD),
# End, Ctrl+V, Up to store the field.
step End
step ctrl+v
step Down
step End
step ctrl+v
step Up
mkdir -p "$shots" && command -v xwd >/dev/null 2>&1 && xwd -id "$window" -out "$shots/real_program_paste_footnote.xwd"
note() { printf "CHR(30) + '%s' + CHR(31)" "$1"; }
expected_word="'vodaWord and'"
expected="'waterWord' + $(note 1) + ' and' + $(note 2) + CHR(13) + CHR(10) + '\\N1\\n One note.' + CHR(13) + CHR(10) + '\\N2\\n Two.'"
lxrun_until "(DBUSEAREA(.T., , 'entries', , .T.), IIF(TRIM(FIELDGET(1)) == $expected_word .AND. (FIELDGET(2) == $expected .OR. FIELDGET(2) == $expected + CHR(10)), '.T.', TRIM(FIELDGET(1)) + '|' + FIELDGET(2)))" \
  ".T." "WORD|COMMENT on disk"
