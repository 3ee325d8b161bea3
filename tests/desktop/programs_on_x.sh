#!/usr/bin/env bash
# casklook and zavedit as a user meets them, on an X server of the test's own:
# casklook's message boxes are windows, its window resizes and lays out its
# list to the new size, a dialog wider than the window is shown whole, and
# neither program burns the processor while nothing changes on its screen.
#
# tests/desktop/programs_on_x.sh <build folder> [folder for screenshots]
# Fails when Xvfb, xdotool, xwininfo or ImageMagick is missing (scripts/deps installs them).
set -euo pipefail
build=$(cd "$1" && pwd)
shots=${2:-}
for tool in Xvfb xdotool xwininfo import convert identify python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

. "$(dirname "$0")/own_x_server.sh"
start_own_x_server 1280x1024
# The X libraries keep memory to the end of the process: not ours to report.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1

# CPU seconds a process used over five seconds of wall time.
cpu_over_five_seconds() {
  local pid=$1 before after
  before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  sleep 5
  after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  awk -v ticks="$((after - before))" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", ticks / hz }'
}

below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

shot() { [ -n "$shots" ] && import -window root "$shots/$1.png" || true; }

pixel() { convert "$work/screen.png" -format "%[pixel:p{$1,$2}]" info:; }

# A small archive of four members.
python3 - "$work/sample.keg" <<'PY'
import struct, sys
members = [(b"ART\\X.PCX", b"pcx bytes"), (b"ART\\SKY.PCX", b"sky"), (b"NOTE.TXT", b"n" * 1500), (b"A.TXT", b"a")]
out = struct.pack("<I80s", len(members), b"SAMPLE")
offset = 84 + 40 * len(members)
for name, data in members:
    out += struct.pack("<32sII", name, len(data), offset)
    offset += len(data)
out += b"".join(data for _, data in members)
open(sys.argv[1], "wb").write(out)
PY

casklook="$build/apps/casklook/casklook"

# 1. A missing archive: "Unable to mount ..." in a window titled "Error".
"$casklook" "$work/missing.keg" >"$work/casklook1.log" 2>&1 &
pids+=($!)
# SDL names its boxes in UTF-8 only, which xdotool's search does not read.
box=""
for _ in $(seq 150); do
  # A window destroyed while the tree is read makes xwininfo fail: look again.
  box=$(xwininfo -root -tree 2>/dev/null | awk '$2 == "\"Error\":" {print $1; exit}' || true)
  [ -n "$box" ] && break
  sleep 0.2
done
if [ -z "$box" ]; then
  fail "casklook showed no message box for a missing archive"
else
  shot error_box
  xdotool windowfocus "$box" key Return 2>/dev/null || true
fi
kill "${pids[-1]}" 2>/dev/null || true
# Its windows are gone before the next search: a search that meets a window
# while it is destroyed stops with an X error.
wait "${pids[-1]}" 2>/dev/null || true

# 2. An archive: idle, resized, the audit trail dialog.
"$casklook" "$work/sample.keg" >"$work/casklook2.log" 2>&1 &
viewer=$!
pids+=($viewer)
window=""
for _ in $(seq 60); do
  window=$(xdotool search --name 'sample\.keg$' 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  sleep 0.5
done
if [ -z "$window" ]; then
  fail "casklook's window did not open: $(cat "$work/casklook2.log")"
else
  # Start-up (registration, the first drawing) is over after a few seconds.
  sleep 3
  used=$(cpu_over_five_seconds "$viewer")
  echo "casklook idle: ${used} CPU seconds in 5 s"
  # Drawing 100 times a second took about 1.7 s here; a waiting window, none.
  below "$used" 0.5 || fail "casklook idle used $used CPU seconds in 5 s"

  # The window found first may be one the program replaces while it starts.
  window=$(xdotool search --name 'sample\.keg$' 2>/dev/null | tail -n1 || true)
  xdotool windowsize --sync "$window" 900 600 2>/dev/null || xdotool windowsize "$window" 900 600 2>/dev/null || true
  sleep 1
  import -window root "$work/screen.png"
  shot resized
  # Inside the list near the new bottom right corner, and on the status line:
  # drawn, not the black of a window whose content kept its old size.
  for point in "880 500" "890 590"; do
    set -- $point
    colour=$(pixel "$1" "$2")
    case "$colour" in
      *"(0,0,0)"|black) fail "black at ($1, $2) after resizing to 900 x 600" ;;
    esac
  done

  xdotool windowsize --sync "$window" 500 400 2>/dev/null || xdotool windowsize "$window" 500 400 2>/dev/null || true
  sleep 0.5
  # Without a window manager the keys go to the window under the pointer.
  # On a loaded machine the first key can arrive before the window has taken
  # the focus, so the key is sent again until the dialog is up (40 s at most).
  WIDTH=0
  for attempt in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --window "$window" 200 200 windowfocus "$window" key ctrl+t 2>/dev/null || true
    for _ in $(seq 25); do
      sleep 0.2
      eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null || true)"
      [ "$WIDTH" -ge 712 ] && break 2
    done
  done
  shot audit_trail
  # The dialog is 407 dialog units, 712 pixels, wide: the window holds it.
  if [ "$WIDTH" -lt 712 ]; then
    fail "the audit trail dialog (712 pixels) is wider than its window ($WIDTH)"
    echo "casklook printed: $(cat "$work/casklook2.log")"
    xwininfo -root -tree 2>/dev/null | sed -n '1,40p' || true
  fi
  xdotool key Escape 2>/dev/null || true
fi
kill "$viewer" 2>/dev/null || true
wait "$viewer" 2>/dev/null || true

# 3. zavedit as the scenery editor: its window shows and the editor keeps
# running; left alone, its view is drawn only as often as the blinking tile
# outlines need, and the first key is drawn at once.
if [ -x "$build/apps/zavedit/zavedit" ] && [ -x "$build/apps/makesample/makesample" ]; then
  "$build/apps/makesample/makesample" "$work/sample" >/dev/null
  (cd "$work/sample" && exec "$build/apps/zavedit/zavedit" >"$work/zavedit.log" 2>&1) &
  editor=$!
  pids+=($editor)
  shown=""
  for _ in $(seq 120); do
    shown=$(xdotool search --onlyvisible --name '.' 2>/dev/null | head -n1 || true)
    [ -n "$shown" ] && break
    sleep 0.5
  done
  if [ -n "$shown" ]; then
    sleep 5
    shot editor
    kill -0 "$editor" 2>/dev/null || fail "zavedit ended: $(cat "$work/zavedit.log")"
    # The window found first may be one the program replaces while it starts.
    shown=$(xdotool search --onlyvisible --name '^Zav! Scenery Editor' 2>/dev/null | tail -n1 || true)
    # The keys go to the view once it has been clicked.
    xdotool mousemove --window "$shown" 300 300 click 1 2>/dev/null || true
    sleep 3
    used=$(cpu_over_five_seconds "$editor")
    echo "zavedit at rest: ${used} CPU seconds in 5 s"
    # Drawing every frame took 4.5 s of the 5 here (this build, a loaded
    # machine); at rest about 0.6.
    below "$used" 2.5 || fail "zavedit at rest used $used CPU seconds in 5 s"
    view() { import -window "$shown" -crop 600x440+4+24 +repage "$work/$1.png" 2>/dev/null; }
    view rest
    # Up moves the edit object north: most of the view changes.
    xdotool key --window "$shown" Up 2>/dev/null || true
    changed=0
    for _ in $(seq 25); do
      view moved
      changed=$(compare -metric AE "$work/rest.png" "$work/moved.png" null: 2>&1 || true)
      changed=${changed%% *}
      [ "${changed%.*}" -gt 5000 ] 2>/dev/null && break
      sleep 0.2
    done
    shot editor_moved
    [ "${changed%.*}" -gt 5000 ] 2>/dev/null || fail "the view did not follow the Up key ($changed pixels changed)"
    # Ctrl+Tab writes a screen shot of the view beside the program's data.
    # (Sent again until the shot is there, for up to a minute: a loaded
    # machine may lose the first, and a sanitized build under a full test
    # run can take half a minute to get to it. The window is looked up each
    # time: the one found first may be replaced while the program starts.)
    clicked=""
    for _ in $(seq 120); do
      [ -f "$work/sample/ZAV!0001.tga" ] && break
      shown=$(xdotool search --onlyvisible --name '^Zav! Scenery Editor' 2>/dev/null | tail -n1 || true)
      if [ -n "$shown" ] && [ "$shown" != "$clicked" ]; then
        xdotool mousemove --window "$shown" 300 300 click 1 2>/dev/null || true
        clicked=$shown
      fi
      [ -n "$shown" ] && { xdotool key --window "$shown" ctrl+Tab 2>/dev/null || true; }
      sleep 0.5
    done
    if [ -f "$work/sample/ZAV!0001.tga" ]; then
      format=$(identify -format '%m %w %h' "$work/sample/ZAV!0001.tga" 2>&1 || true)
      [ "$format" = "TGA 640 480" ] || fail "the screen shot is not a TGA of the view: $format"
    else
      fail "Ctrl+Tab wrote no screen shot"
    fi
  else
    fail "zavedit showed no window: $(cat "$work/zavedit.log")"
  fi
  kill "$editor" 2>/dev/null || true
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "programs on X: all checks passed"
