# Sourced by the program-driving tests of the text editor: starts the
# program (its home and working folder $work) and opens a file through
# File > Edit text file with its name typed into the dialog, whose first
# filter (RTF) is the one chosen at start.
# Sets $pid, $window (the first frame) and $editor (the frame of the text).
# Also gives `step` (keys, then a pause) and `same_bytes`.

step() { xdotool key "$@"; sleep 0.7; }

# same_bytes FILE EXPECTED WHAT: returns once FILE holds the bytes of the
# file EXPECTED (a save may take a moment); otherwise shows what it holds
# and fails with WHAT.
same_bytes() {
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    cmp -s "$1" "$2" && return
    sleep 0.5
  done
  echo "$3: $1 holds"
  od -c "$1" | head -8
  exit 1
}

# open_by_typed_name PROGRAM FILE [SECONDS to wait for the text to open]
open_by_typed_name() {
  HOME="$work" GSETTINGS_BACKEND=memory "$1" &
  pid=$!
  window=$(timeout 20 xdotool search --sync --name '^Lexmere' | head -1)
  [ -n "$window" ] || { echo "the program showed no window"; exit 1; }
  xdotool windowfocus --sync "$window" 2>/dev/null
  sleep 1
  step alt+f
  step t
  dialog=$(timeout 10 xdotool search --sync --name '^Text file edit' | head -1)
  [ -n "$dialog" ] || { echo "File > Edit text file showed no dialog"; exit 1; }
  xdotool type --delay 20 "$2"
  sleep 0.5
  step Return
  title="^$(basename "$2" | sed 's/\./\\./g') in "
  editor=$(timeout "${3:-10}" xdotool search --sync --name "$title" | head -1)
  [ -n "$editor" ] || { echo "$2 did not open"; exit 1; }
  sleep 1
}
