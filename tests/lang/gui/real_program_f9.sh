#!/bin/sh
# The program itself, driven by real keys, on a UTF-8 text whose words
# stand between quotes, brackets, dashes and stops, over a dictionary made
# by the project's generator. F9 with the caret on punctuation, ASCII or
# typographic, opens nothing and writes no report; F9 on a letter of a word
# beside « » — … ( ) writes the report of that word alone, read back from
# the report file on disk.
# Arguments: the program, make_sample_dictionary, the screenshot folder.
# Exit status 77: skipped (no display or no xdotool).
program=$1 make_dictionary=$2 shots=$3
. "$(dirname "$0")/../../support/real_program.sh"
mkdir dictionary tmp
tab=$(printf '\t')
cat >words.txt <<EOF
[russian]
дом 2 м 1с"1"${tab}house home
стол 3 м 1в${tab}table
кот 2 мо 1в${tab}tomcat
EOF
"$make_dictionary" words.txt dictionary || exit 1
printf 'DICTIONARY = dictionary\n' >config.str
# Positions: « 0, д 1, » 4, "," 5, — 13, к 15, … 18, '"' 20 and 24,
# "," 25, ( 32, к 33, ) 36, ! 37, the line's end 38.
printf '\357\273\277«дом»,  стол — кот… "дом", стол (кот)!\r\n' >f9.txt

HOME="$work" TMPDIR="$work/tmp" "$program" /C "$work/config.str" "$work/f9.txt" &
pid=$!
window=$(timeout 20 xdotool search --sync --name '^f9\.txt' | head -1)
[ -n "$window" ] || { echo "the program showed no window for the text"; exit 1; }
sleep 1
windows=$(xdotool search --onlyvisible --pid "$pid" --name . | wc -l)

reports() { find "$work/tmp" -name '_morpho_*' | wc -l; }
# F9 with the caret after $1 presses of Right from the text's start.
f9_at() {
  xdotool windowfocus --sync "$window"
  xdotool key ctrl+Home
  [ "$1" -gt 0 ] && xdotool key --repeat "$1" --delay 30 Right
  sleep 0.3
  xdotool key F9
  sleep 1
}
shot() { mkdir -p "$shots" && command -v xwd >/dev/null 2>&1 && xwd -root -out "$shots/real_program_f9_$1.xwd"; }

for at in 0 4 5 13 18 20 24 25 32 36 37 38; do
  f9_at "$at"
  opened=$(xdotool search --onlyvisible --pid "$pid" --name . | wc -l)
  if [ "$opened" -ne "$windows" ] || [ "$(reports)" -ne 0 ]; then
    shot "punctuation_$at"
    echo "F9 with the caret at $at (punctuation) opened a window or wrote a report:"
    xdotool search --onlyvisible --pid "$pid" --name . | while read -r w; do xdotool getwindowname "$w"; done
    exit 1
  fi
done

# The report of the word at $1 is the newest report file; its first line
# names the source form $2 (the legacy code page's bytes, the stress mark
# 0xB1 after the stressed vowel).
report_of() {
  before=$(reports)
  f9_at "$1"
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    [ "$(reports)" -gt "$before" ] && break
    sleep 0.5
  done
  newest=$(find "$work/tmp" -name '_morpho_*' -printf '%T@ %p\n' | sort -n | tail -1 | cut -d' ' -f2-)
  printf '1. Source form: %s\r\n' "$2" >"$work/expected"
  if [ -z "$newest" ] || ! head -c "$(wc -c <"$work/expected")" "$newest" | cmp -s - "$work/expected"; then
    shot "word_$1"
    echo "F9 with the caret at $1 gave no report of the word; windows:"
    xdotool search --onlyvisible --pid "$pid" --name . | while read -r w; do xdotool getwindowname "$w"; done
    [ -n "$newest" ] && od -c "$newest" | head -4
    exit 1
  fi
}
report_of 1 "$(printf '\244\256\261\254')"    # дом in «дом»
report_of 15 "$(printf '\252\256\261\342')"   # кот after —
report_of 33 "$(printf '\252\256\261\342')"   # кот in (кот)
exit 0
