#!/bin/sh
# The program itself on a generated table whose text field holds a footnote
# number and its note, as an etymological entry does, driven by real keys
# and clicks. Editing the main text keeps the note byte for byte (record
# view: a letter typed, Up leaves the field; grid: the same with Return),
# and the note itself can be edited in the field (Ctrl+End, a letter,
# Return). The record is read back from disk each time.
# Arguments: the program, lxrun, the screenshot folder.
# Exit status 77: skipped (no display or no xdotool).
program=$1 lxrun=$2 shots=$3
. "$(dirname "$0")/../../support/real_program.sh"
table="$work/entries.dbf"
# COMMENT: the main text, a link, the footnote number 0x1E 1 0x1F, CR LF,
# then note 1 with italics.
main="'Eng. \\X<wordlist>water\\x.' + CHR(30) + '1' + CHR(31)"
note="'\\N1\\n The nasal of Lith. \\Ivandu\\i is an infix; Slavic has the plain root.'"
"$lxrun" -e "LXDBCREATE('$table', 'WORD,C,10:COMMENT,V,10'), LXUSE('$table', '', 1, .T.), \
DBAPPEND(), FIELDPUT(1, 'voda'), FIELDPUT(2, $main + CHR(13) + CHR(10) + $note), LXUSE()" >/dev/null || exit 1

# Answers .T. when COMMENT holds `expected`; otherwise prints what it holds.
holds() {
  "$lxrun" -e "(DBUSEAREA(.T., , '$table', , .T.), DBGOTO(1), IIF(FIELDGET(2) == $1, '.T.', FIELDGET(2)))"
}
# A loaded display may take a moment to store: a few looks before failing.
check() {
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    got=$(holds "$1")
    [ "$got" = ".T." ] && return
    sleep 0.5
  done
  echo "$2: COMMENT on disk is:"
  printf '%s\n' "$got" | od -c | head -20
  exit 1
}
check "$main + CHR(13) + CHR(10) + $note" "the fixture"

start() {  # the program on the table; $@: its options
  HOME="$work" "$program" "$@" "$table" &
  pid=$!
  window=$(timeout 20 xdotool search --sync --name '^entries\.dbf' | head -1)
  [ -n "$window" ] || { echo "the program showed no window for the table"; exit 1; }
  xdotool windowfocus --sync "$window"
  sleep 1
}
stop() {
  mkdir -p "$shots" && command -v xwd >/dev/null 2>&1 && xwd -id "$window" -out "$shots/real_program_notes_$1.xwd"
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null || true  # ended by the kill
}
step() { xdotool key "$@"; sleep 0.5; }

# Record view: the editor opens on WORD; Down to COMMENT, Z at the caret
# (the start), Up stores the field.
start /E
step Down
xdotool type Z
sleep 0.5
step Up
check "'Z' + $main + CHR(13) + CHR(10) + $note" "record view, Z typed into the main text"
# A click on COMMENT opens its editor; a click right of the note's line (the
# field's second line) puts the caret at the note's end; a click on WORD
# stores the field.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.7; }
click 760 118
click 760 118
xdotool type Y
sleep 0.5
click 60 77
check "'Z' + $main + CHR(13) + CHR(10) + STRTRAN($note, 'root.', 'root.Y')" "record view, Y typed at the note's end"
stop record

# Grid: Right to COMMENT, Return opens its editor, Ctrl+Home and Z, Return
# stores.
start
step Right Return
step ctrl+Home
xdotool type Z
sleep 0.5
step Return
check "'ZZ' + $main + CHR(13) + CHR(10) + STRTRAN($note, 'root.', 'root.Y')" "grid, Z typed into the main text"
stop grid
exit 0
