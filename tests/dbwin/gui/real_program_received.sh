#!/bin/sh
# The program itself opens tables received from someone else: one whose
# description names an index whose key would run a shell command through a
# function that compiles its text, one whose description's filter would
# delete a file so. The tables open; nothing runs.
# Arguments: the program, lxrun, the screenshot folder.
# Exit status 77: skipped (no display or no xdotool).
program=$1 lxrun=$2 shots=$3
. "$(dirname "$0")/../../support/real_program.sh"
table() {
  "$lxrun" -e "LXDBCREATE('$1', 'NAME,C,10:'), LXUSE('$1', '', 1, .T.), \
DBAPPEND(), FIELDPUT(1, 'voda'), DBAPPEND(), FIELDPUT(1, 'kamen'), LXUSE()" >/dev/null || exit 1
}
table recv
table recv2
# The sender's index: making it here runs its key, which does not count.
"$lxrun" -e "LXUSE('recv')" \
  -e "INDEX('recv.ntx', 'LEFT(NAME+VALTYPE(LOC_IT(\"MACROEVAL([DOS touch $work/ran])==[x]\")),10)', .F.)" \
  -e "INFWRITE('recv', 'Index', 'recv.ntx')" \
  -e "INFWRITE('recv2', 'filter', 'VALTYPE(LOC_IT(\"FERASE([$work/victim])==9\")) == [X] .OR. .T.')" \
  >/dev/null 2>&1
rm -f "$work/ran"
echo kept >"$work/victim"

for name in recv recv2; do
  HOME="$work" "$program" "$work/$name.dbf" &
  pid=$!
  # The table's window, or the box that reports a refused call, shows once
  # the table has been opened with its index and filter.
  window=$(timeout 30 xdotool search --sync --name "^$name\.dbf|Error Message" 2>/dev/null | head -1)
  sleep 2
  mkdir -p "$shots" && command -v xwd >/dev/null 2>&1 && xwd -root -out "$shots/real_program_received_$name.xwd"
  [ -e "$work/ran" ] && { echo "opening $name.dbf ran the index key's command"; exit 1; }
  [ "$(cat "$work/victim" 2>/dev/null)" = kept ] || { echo "opening $name.dbf deleted a file"; exit 1; }
  [ -n "$window" ] || { echo "the program showed no window for $name.dbf"; exit 1; }
  kill "$pid"
  wait "$pid" 2>/dev/null
done
exit 0
