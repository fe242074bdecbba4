#!/bin/sh
# The program itself, driven by real keys, copying from its database views
# to another program (xclip). The browse grid's Ctrl+C on a marked cell and
# the record view's Ctrl+C in a field's editor offer the text as shown as
# plain UTF-8 (no style codes, no cell marks, the footnote number as its
# digits), and RTF whose note is a footnote, as the text editor's copy does;
# the cell pasted into a text keeps its style and its note.
# Arguments: the program, lxrun, the screenshot folder.
# Exit status 77: skipped (no display, xdotool or xclip).
program=$1 lxrun=$2 shots=$3
. "$(dirname "$0")/../../support/real_program.sh"
command -v xclip >/dev/null 2>&1 || { echo "xclip is not installed"; exit 77; }
"$lxrun" -e "LXDBCREATE('entries', 'WORD,C,20:COMMENT,V,10'), LXUSE('entries', '', 1, .T.), DBAPPEND(), \
FIELDPUT(1, UTF8_TO_LXM('вода')), \
FIELDPUT(2, '\\Bwater\\b' + CHR(30) + '1' + CHR(31) + ' here' + CHR(13) + CHR(10) + '\\N1\\n One note.'), \
LXUSE()" >/dev/null || exit 1
. "$(dirname "$0")/open_table.sh"
# What the other program reads under a target, once the copy has reached
# the clipboard (a copy of the program ends with it: the clipboard is
# empty before each).
read_clipboard() {
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    got=$(timeout 5 xclip -o -selection clipboard -t "$1" 2>/dev/null)
    [ -n "$got" ] && break
    sleep 0.5
  done
  printf '%s' "$got"
}
check_copy() {  # what, expected plain text
  plain=$(read_clipboard UTF8_STRING)
  [ "$plain" = "$2" ] || { echo "$1: the other program reads as plain text:"; printf '%s\n' "$plain" | od -c | head; exit 1; }
  # The note once, as a footnote, and not as a line of the text too.
  rtf=$(read_clipboard text/rtf)
  case $rtf in
    *'{\footnote'*'One note.'*) ;;
    *) echo "$1: the RTF has no footnote: $rtf"; exit 1 ;;
  esac
  [ "$(printf '%s' "$rtf" | grep -o 'One note' | wc -l)" -eq 1 ] || { echo "$1: the note twice: $rtf"; exit 1; }
  timeout 5 xclip -o -selection clipboard -t TARGETS | grep -qx text/html || { echo "$1: no HTML offered"; exit 1; }
}

# The browse grid: the COMMENT cell marked (Shift+Left, Shift+Right: the
# rectangle of that cell alone) and copied.
open_table "$program" "$work/entries.dbf"
step Right
step shift+Left
step shift+Right
step ctrl+c
mkdir -p "$shots" && command -v xwd >/dev/null 2>&1 && xwd -id "$window" -out "$shots/real_program_copy_cells.xwd"
expected="water1 here
1 One note."
check_copy "browse grid" "$expected"
# Pasted into an RTF text of the same program (File > Edit text file) and
# saved (Ctrl+Q): the cell's bold and its note, as a footnote, come along.
printf '%s' '{\rtf1\ansi start\par}' >"$work/pasted.rtf"
step alt+f
step t
dialog=$(timeout 10 xdotool search --sync --name '^Text file edit' | head -1)
[ -n "$dialog" ] || { echo "File > Edit text file showed no dialog"; exit 1; }
xdotool windowfocus --sync "$dialog" 2>/dev/null
sleep 0.5
xdotool type --delay 20 "$work/pasted.rtf"
sleep 0.5
step Return
editor=$(timeout 10 xdotool search --sync --name '^pasted\.rtf in ' | head -1)
[ -n "$editor" ] || { echo "the text did not open"; exit 1; }
sleep 1
step ctrl+End
step ctrl+v
step ctrl+q
kept=
for _ in 1 2 3 4 5 6 7 8 9 10; do
  saved=$(tr -d '\r\n' <"$work/pasted.rtf")
  case $saved in
    *'\b1{}water'*'{\footnote'*'One note.'*here*) kept=1; break ;;
  esac
  sleep 0.5
done
[ -n "$kept" ] || { echo "the cell pasted into a text and saved: $saved"; exit 1; }
[ "$(printf '%s' "$saved" | grep -o 'One note' | wc -l)" -eq 1 ] || { echo "the note twice in the text: $saved"; exit 1; }
kill "$pid"
wait "$pid" 2>/dev/null

# The record view: the COMMENT field's text selected in its editor and
# copied.
open_table "$program" "$work/entries.dbf" /E
step Down
step ctrl+a
step ctrl+c
check_copy "record view" "$expected"
exit 0
