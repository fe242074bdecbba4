#!/bin/sh
# The program itself, driven by real keys, with another program (xclip) on
# the clipboard offering HTML alone, as a browser's selection is offered
# (text/html): Ctrl+V in the record view's editor of a memo field keeps the
# bold, italic, underline, superscript and subscript of the HTML and its
# paragraphs. The field is read back from disk.
# Arguments: the program, lxrun, the screenshot folder.
# Exit status 77: skipped (no display, xdotool or xclip).
program=$1 lxrun=$2 shots=$3
. "$(dirname "$0")/../../support/real_program.sh"
command -v xclip >/dev/null 2>&1 || { echo "xclip is not installed"; exit 77; }
"$lxrun" -e "LXDBCREATE('entries', 'WORD,C,20:COMMENT,V,10'), LXUSE('entries', '', 1, .T.), \
DBAPPEND(), FIELDPUT(1, 'voda'), LXUSE()" >/dev/null || exit 1
printf '%s' '<meta charset="utf-8"><b>жир</b> <i>it</i> <u>ul</u> x<sup>2</sup><sub>3</sub><p>next&nbsp;line</p>' \
  >"$work/clip.html"
xclip -quiet -i -selection clipboard -t text/html "$work/clip.html" >/dev/null 2>&1 &
clip=$!

. "$(dirname "$0")/open_table.sh"
open_table "$program" "$work/entries.dbf" /E
trap 'kill "$clip" "$pid" 2>/dev/null; rm -rf "$work"' EXIT
# Down to COMMENT, Ctrl+V, Up twice (the pasted text has two lines) to
# store the field.
step Down
step ctrl+v
step Up Up
mkdir -p "$shots" && command -v xwd >/dev/null 2>&1 && xwd -id "$window" -out "$shots/real_program_paste_html.xwd"
expected="'\\B' + UTF8_TO_LXM('жир') + '\\b \\Iit\\i \\Uul\\u x\\H2\\h\\L3\\l' + CHR(13) + CHR(10) + 'next' + UTF8_TO_LXM(CHR(194) + CHR(160)) + 'line'"
lxrun_until "(DBUSEAREA(.T., , 'entries', , .T.), IIF(FIELDGET(2) == $expected, '.T.', FIELDGET(2)))" ".T." \
  "COMMENT on disk"
