#!/bin/sh
# The program itself, driven by real keys, with another program (xclip) on
# the clipboard offering HTML alone, as a browser's selection is offered
# (text/html): Ctrl+V in an RTF text keeps the bold, italic, underline,
# superscript and subscript of the HTML and its paragraphs, and Ctrl+Q
# saves them.
# Arguments: the program, the screenshot folder.
# Exit status 77: skipped (no display, xdotool or xclip).
program=$1 shots=$2
. "$(dirname "$0")/../../support/real_program.sh"
command -v xclip >/dev/null 2>&1 || { echo "xclip is not installed"; exit 77; }
text="$work/words.rtf"
printf '%s' '{\rtf1\ansi start\par}' >"$text"

. "$(dirname "$0")/open_by_typed_name.sh"
open_by_typed_name "$program" "$text"
printf '%s' '<meta charset="utf-8"><p><b>bold</b> <i>it</i> <u>ul</u> x<sup>2</sup><sub>3</sub></p><p>next</p>' \
  >"$work/clip.html"
xclip -quiet -i -selection clipboard -t text/html "$work/clip.html" >/dev/null 2>&1 &
clip=$!
trap 'kill "$clip" "$pid" 2>/dev/null; rm -rf "$work"' EXIT
sleep 0.5
step ctrl+End
step ctrl+v
step ctrl+q
mkdir -p "$shots" && command -v xwd >/dev/null 2>&1 && xwd -id "$editor" -out "$shots/real_program_html_clipboard.xwd"
for _ in 1 2 3 4 5 6 7 8 9 10; do
  saved=$(tr -d '\r\n' <"$text")
  case $saved in
    *'\b1{}bold\b0'*'\i1{}'*'it\i0'*'\ul1{}'*'ul\ul0'*'\super'*'2'*'\sub'*'3'*'\par'*next*) exit 0 ;;
  esac
  sleep 0.5
done
echo "the saved text has lost the HTML's styles:"
printf '%s\n' "$saved"
exit 1
