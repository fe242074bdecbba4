#!/bin/sh
# The program itself, driven by real keys, with another program (xclip) on
# the clipboard that offers plain UTF-8 text only, as a terminal does.
# Ctrl+V in a UTF-8 text pastes it as it reads (Cyrillic, IPA, a letter
# with no font byte), and Ctrl+Q saves it so. The other way, Ctrl+A and
# Ctrl+C: the other program reads the text as plain UTF-8.
# Arguments: the program, the screenshot folder.
# Exit status 77: skipped (no display, xdotool or xclip).
program=$1 shots=$2
. "$(dirname "$0")/../../support/real_program.sh"
command -v xclip >/dev/null 2>&1 || { echo "xclip is not installed"; exit 77; }
text="$work/words.txt"
printf 'ёж\r\n' >"$text"
pasted='plain utf8 ж ŋ ẽ text'

. "$(dirname "$0")/open_by_typed_name.sh"
open_by_typed_name "$program" "$text"
# xclip in the foreground, its own process ended with the test's.
printf '%s' "$pasted" >"$work/pasted.txt"
xclip -quiet -i -selection clipboard -t UTF8_STRING "$work/pasted.txt" >/dev/null 2>&1 &
clip=$!
trap 'kill "$clip" "$pid" 2>/dev/null; rm -rf "$work"' EXIT
sleep 0.5
step ctrl+End Left
step ctrl+v
step ctrl+q
printf 'ёж%s\r\n' "$pasted" >"$work/expected"
same_bytes "$text" "$work/expected" "plain text pasted, Ctrl+Q"

step ctrl+a
step ctrl+c
for _ in 1 2 3 4 5 6 7 8 9 10; do
  copied=$(timeout 5 xclip -o -selection clipboard -t UTF8_STRING 2>&1)
  [ "$copied" = "ёж$pasted" ] && break
  sleep 0.5
done
mkdir -p "$shots" && command -v xwd >/dev/null 2>&1 && xwd -id "$editor" -out "$shots/real_program_plain_clipboard.xwd"
[ "$copied" = "ёж$pasted" ] || { echo "Ctrl+A, Ctrl+C: the other program reads: $copied"; exit 1; }
exit 0
