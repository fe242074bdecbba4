#!/bin/sh
# The program itself, driven by real keys, on a UTF-8 text that starts with
# the byte-order mark (IPA, Greek and Cyrillic letters, CR LF). Its name is
# typed into File > Edit text file with the first filter (RTF) chosen, a
# letter typed at its end and Ctrl+Q saves: the file on disk is still UTF-8
# with its mark. Ctrl+F10 (RAW/FORMATTED), a letter and Ctrl+Q: still so.
# Save As with the filter it offers and a new name: the copy is the same.
# Arguments: the program, the screenshot folder.
# Exit status 77: skipped (no display or no xdotool).
program=$1 shots=$2
. "$(dirname "$0")/../../support/real_program.sh"
text="$work/ipa.txt"
line='IPA ʃɐ Greek ὕδωρ ёж'
printf '\357\273\277%s\r\n' "$line" >"$text"

# Returns once file $1 holds the mark, the line with $2 typed at its end and
# CR LF (a loaded display may take a moment to save); otherwise shows what
# it holds and fails with $3.
holds() {
  printf '\357\273\277%s%s\r\n' "$line" "$2" >"$work/expected"
  same_bytes "$1" "$work/expected" "$3"
}

. "$(dirname "$0")/open_by_typed_name.sh"
open_by_typed_name "$program" "$text"
step ctrl+End Left
xdotool type --delay 50 z
step ctrl+q
holds "$text" z "typed name, z typed, Ctrl+Q"

step ctrl+F10
step ctrl+End Left
xdotool type --delay 50 q
step ctrl+q
holds "$text" zq "RAW/FORMATTED switched, q typed, Ctrl+Q"

# File > Save As: the filter offered is kept, the new name typed.
step alt+f
step a
dialog=$(timeout 10 xdotool search --sync --name '^Save file as' | head -1)
[ -n "$dialog" ] || { echo "Save As showed no dialog"; exit 1; }
step ctrl+a
xdotool type --delay 20 "copy.txt"
sleep 0.5
step Return
holds "$work/copy.txt" zq "Save As with the filter offered"
mkdir -p "$shots" && command -v xwd >/dev/null 2>&1 && xwd -id "$editor" -out "$shots/real_program_utf8_text.xwd"
exit 0
