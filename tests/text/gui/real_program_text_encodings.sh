#!/bin/sh
# The program itself, driven by real keys, on texts whose encoding a save
# must keep: a UTF-8 text without the byte-order mark, its name typed into
# File > Edit text file and given on the command line, a letter typed at
# its end and Ctrl+Q: still the same UTF-8. Save As and Return on the name
# offered: the text is saved under its own name, no file without ".txt" is
# made. A UTF-16 text: refused with a message, and Ctrl+Q (Save As, left
# with Esc) leaves it as it was.
# Arguments: the program, the screenshot folder.
# Exit status 77: skipped (no display or no xdotool).
program=$1 shots=$2
. "$(dirname "$0")/../../support/real_program.sh"
line='мама мыла раму'
printf '%s\n' "$line" >"$work/ru.txt"
printf '%s\n' "$line" >"$work/cmd.txt"
printf '\377\376\066\004\103\004\072\004\040\000\141\000\142\000\015\000\012\000' >"$work/utf16.txt"
cp "$work/utf16.txt" "$work/utf16.orig"

# Returns once file $1 holds the line with $2 typed at its end; otherwise
# shows what it holds and fails with $3.
holds() {
  printf '%s%s\n' "$line" "$2" >"$work/expected"
  same_bytes "$1" "$work/expected" "$3"
}
stop() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }

. "$(dirname "$0")/open_by_typed_name.sh"
open_by_typed_name "$program" "$work/ru.txt"
step ctrl+End Left
xdotool type --delay 50 z
step ctrl+q
holds "$work/ru.txt" z "typed name, z typed, Ctrl+Q"

# File > Save As, Return on the name offered, OK to overwrite.
step alt+f
step a
timeout 10 xdotool search --sync --name '^Save file as' >/dev/null || { echo "Save As showed no dialog"; exit 1; }
sleep 0.5
step Return
timeout 10 xdotool search --sync --name '^Warning$' >/dev/null || { echo "Save As did not ask to overwrite ru.txt"; exit 1; }
step Return
holds "$work/ru.txt" z "Save As, Return on the name offered"
[ ! -e "$work/ru" ] || { echo "Save As wrote a file without the extension"; exit 1; }
stop

HOME="$work" GSETTINGS_BACKEND=memory "$program" "$work/cmd.txt" &
pid=$!
editor=$(timeout 20 xdotool search --sync --name '^cmd\.txt in ' | head -1)
[ -n "$editor" ] || { echo "cmd.txt given on the command line did not open"; exit 1; }
xdotool windowfocus --sync "$editor" 2>/dev/null
sleep 1
step ctrl+End Left
xdotool type --delay 50 z
step ctrl+q
holds "$work/cmd.txt" z "command line, z typed, Ctrl+Q"
stop

open_by_typed_name "$program" "$work/utf16.txt"
timeout 10 xdotool search --sync --name '^Lexmere error message$' >/dev/null || { echo "the UTF-16 text was not refused"; exit 1; }
step Return
xdotool windowfocus --sync "$editor" 2>/dev/null
xdotool type --delay 50 z
step ctrl+q
timeout 10 xdotool search --sync --name '^Save file as' >/dev/null || { echo "Ctrl+Q on the refused text did not ask for a name"; exit 1; }
step Escape
cmp -s "$work/utf16.txt" "$work/utf16.orig" || { echo "the UTF-16 text was changed:"; od -An -tx1 "$work/utf16.txt"; exit 1; }
mkdir -p "$shots" && command -v xwd >/dev/null 2>&1 && xwd -id "$editor" -out "$shots/real_program_text_encodings.xwd"
exit 0
