#!/bin/sh
# The program itself, driven by real keys, browsing a table whose text
# field keeps notes. In the grid's cell editor of that field Ctrl+End takes
# the caret to the text's end and Ctrl+N enters a footnote there, whose
# note takes what is typed; Enter stores the cell. Then Ctrl+T opens the
# field in the full-screen editor, where Ctrl+N enters a second footnote at
# the text's start and Esc stores the field. The record is read back from disk.
# Arguments: the program, lxrun, the screenshot folder.
# Exit status 77: skipped (no display or no xdotool).
program=$1 lxrun=$2 shots=$3
. "$(dirname "$0")/../../support/real_program.sh"
"$lxrun" -e "LXDBCREATE('entries', 'WORD,C,10:COMMENT,V,10'), LXUSE('entries', '', 1, .T.), \
DBAPPEND(), FIELDPUT(1, 'voda'), FIELDPUT(2, 'water'), LXUSE()" >/dev/null || exit 1

. "$(dirname "$0")/open_table.sh"
open_table "$program" "$work/entries.dbf"
# Right to COMMENT, Enter opens its editor with the caret at the start.
step Right Return ctrl+End ctrl+n
xdotool type --delay 50 "a note"
sleep 0.5
step Return
note() { printf "CHR(30) + '%s' + CHR(31)" "$1"; }
stored() {
  lxrun_until "(DBUSEAREA(.T., , 'entries', , .T.), IIF(FIELDGET(2) == $1, '.T.', FIELDGET(2)))" ".T." "COMMENT on disk"
}
stored "'water' + $(note 1) + ' ' + CHR(13) + CHR(10) + '\\N1\\n a note'" || exit 1
# The full-screen editor of the same field.
step ctrl+t
editor=$(timeout 20 xdotool search --sync --name '^COMMENT : 1 : entries\.dbf' | head -1)
[ -n "$editor" ] || { echo "the program showed no full-screen editor"; exit 1; }
xdotool windowfocus --sync "$editor"
sleep 1
step ctrl+Home ctrl+n
xdotool type --delay 50 "two"
sleep 0.5
mkdir -p "$shots" && command -v xwd >/dev/null 2>&1 && xwd -id "$editor" -out "$shots/real_program_browse_footnote.xwd"
step Escape
stored "$(note 2) + ' water' + $(note 1) + ' ' + CHR(13) + CHR(10) + '\\N1\\n a note' + CHR(13) + CHR(10) + '\\N2\\n two'" || exit 1
exit 0
