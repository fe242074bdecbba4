#!/bin/sh
# The program itself, driven by real keys, on a table whose text field
# keeps notes: in the record view's editor of that field, Ctrl+N enters a
# footnote at the caret, the note it opens after the text takes what is
# typed, and leaving the field stores both. The record is read back from
# disk.
# Arguments: the program, lxrun, the screenshot folder.
# Exit status 77: skipped (no display or no xdotool).
program=$1 lxrun=$2 shots=$3
. "$(dirname "$0")/../../support/real_program.sh"
"$lxrun" -e "LXDBCREATE('entries', 'WORD,C,10:COMMENT,V,10'), LXUSE('entries', '', 1, .T.), \
DBAPPEND(), FIELDPUT(1, 'voda'), FIELDPUT(2, 'water'), LXUSE()" >/dev/null || exit 1

. "$(dirname "$0")/open_table.sh"
open_table "$program" "$work/entries.dbf" /E
# The editor opens on WORD: Down to COMMENT, End, Ctrl+N, the note's text,
# Up to the text's line and Up again store the field. The editor leaves
# its field for the next after the keys already queued (a caret key at the
# field's edge is handed to the view once the editor is idle), so Down is
# sent on its own.
step Down
step End ctrl+n
xdotool type --delay 50 "a note"
sleep 0.5
step Up Up
mkdir -p "$shots" && command -v xwd >/dev/null 2>&1 && xwd -id "$window" -out "$shots/real_program_enter_footnote.xwd"
expected="'water' + CHR(30) + '1' + CHR(31) + ' ' + CHR(13) + CHR(10) + '\\N1\\n a note'"
lxrun_until "(DBUSEAREA(.T., , 'entries', , .T.), IIF(FIELDGET(2) == $expected, '.T.', FIELDGET(2)))" ".T." \
  "COMMENT on disk"
