# Sourced first by the scripts that drive the program itself with real keys
# (xdotool through XTEST): without a display or xdotool the script is
# skipped (exit status 77); otherwise it works in a folder of its own, $work,
# from then on its current folder, which goes at exit together with the
# program it started as $pid.
[ -n "$DISPLAY" ] || { echo "no display"; exit 77; }
command -v xdotool >/dev/null 2>&1 || { echo "xdotool is not installed"; exit 77; }

work=$(mktemp -d) || exit 1
trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1

# A busy X server turns new connections away while its queue of them is
# full (several test programs at once on a loaded machine), and xdotool then
# fails at once with "Can't open display"; and a search fails with
# "BadWindow" when a window it walks goes away meanwhile (a dialog closing).
# xdotool is run again then, a few times, before its failure counts: through
# a stand-in first on the PATH, so that `timeout ... xdotool` gets it too.
mkdir -p "$work/.bin" || exit 1
cat >"$work/.bin/xdotool" <<STANDIN || exit 1
#!/bin/sh
tries=0
while :; do
  out=\$("$(command -v xdotool)" "\$@" 2>"$work/.xdotool-errors.\$\$")
  status=\$?
  if [ "\$status" -ne 0 ] && [ "\$tries" -lt 20 ] &&
     { grep -q "Can't open display" "$work/.xdotool-errors.\$\$" ||
       { [ "\$1" = search ] && grep -q BadWindow "$work/.xdotool-errors.\$\$"; }; }; then
    tries=\$((tries + 1))
    sleep 0.25
    continue
  fi
  cat "$work/.xdotool-errors.\$\$" >&2
  rm -f "$work/.xdotool-errors.\$\$"
  [ -z "\$out" ] || printf '%s\\n' "\$out"
  exit "\$status"
done
STANDIN
chmod +x "$work/.bin/xdotool" || exit 1
PATH="$work/.bin:$PATH"

# Waits, five seconds at most, for what the program stores: runs lxrun
# (the script's $lxrun) on the expression in the work folder until it
# prints the expected text. Otherwise tells what it printed last, under
# the label, and fails.
# Arguments: the expression, the expected text, the label.
lxrun_until() {
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    _got=$("$lxrun" -e "$1")
    [ "$_got" = "$2" ] && return 0
    sleep 0.5
  done
  echo "$3:"
  printf '%s\n' "$_got" | od -c | head -20
  return 1
}
