#!/bin/sh
# The program itself, driven by real keys: Comparative studies >
# Glottochronology > All languages in one family, OK on the form. On a
# wordlist that lacks a list's date of fixation no pair is counted, and no
# "Calculating..." window is left on screen; on one with its dates the
# pairs are counted, their terminal is up and the tree is drawn.
# Arguments: the program, lxrun, the screenshot folder.
# Exit status 77: skipped (no display or no xdotool).
program=$1 lxrun=$2 shots=$3
. "$(dirname "$0")/../../support/real_program.sh"
# Two languages, meanings 1-40 cognate; DEF's date of fixation as given.
wordlist() {
  "$lxrun" -e "CRELIST('$1', 'abc,def'), LXUSE('$1', '', 1, .T.), \
DBEVAL({|| FIELDPUT(4, RECNO()), FIELDPUT(6, IIF(RECNO() > 41, 500, RECNO())), FIELDPUT(3, '20'), \
FIELDPUT(5, '$2')}), LXUSE()" >/dev/null
}
wordlist undated '' || exit 1
wordlist dated 20 || exit 1
shot() { mkdir -p "$shots" && command -v xwd >/dev/null 2>&1 && xwd -root -out "$shots/real_program_whole_family_$1.xwd"; }
visible() { xdotool search --onlyvisible --name "$1" | wc -l; }

HOME="$work" GSETTINGS_BACKEND=memory "$program" "$work/undated.dbf" &
pid=$!
window=$(timeout 20 xdotool search --sync --name '^undated\.dbf' | head -1)
[ -n "$window" ] || { echo "the program showed no window for the wordlist"; exit 1; }
step() { xdotool key "$@"; sleep 0.7; }

# Runs the command on the wordlist given (typed over the form's family).
whole_family() {
  xdotool windowfocus --sync "$window"
  sleep 0.5
  step alt+c
  step Down
  step Right
  step Down
  step Return
  form=$(timeout 10 xdotool search --sync --onlyvisible --name '^Processing a whole family at once$' | head -1)
  [ -n "$form" ] || { shot form; echo "the command showed no form"; exit 1; }
  xdotool windowfocus --sync "$form"
  xdotool key ctrl+a
  xdotool type --delay 20 "$work/$1.dbf"
  step Return
  sleep 2
}

whole_family undated
shot undated
[ "$(visible '^Calculating')" -eq 0 ] || { echo "a \"Calculating...\" window is left after a run that counted nothing"; exit 1; }

whole_family dated
shot dated
[ "$(visible '^Genealogy of dated')" -eq 1 ] || { echo "no tree was drawn for the dated wordlist"; exit 1; }
[ "$(visible '^Calculating')" -eq 1 ] || { echo "the pairs' terminal is not up after a run that counted them"; exit 1; }
exit 0
