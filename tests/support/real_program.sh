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
