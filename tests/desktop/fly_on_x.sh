#!/usr/bin/env bash
# Fly as a pilot meets it, on an X server of the test's own: zavedit started
# in a fresh sample folder puts its edit object on SMP's runway 36 (Goto >
# Lat/Lon Position), flies from there (Ctrl+F), is cleared for takeoff by the
# tower called from the ATC window, takes off, climbs to 1,500 ft, lets the
# autopilot (HDG and ALT, clicked on the panel's face) hold heading and
# altitude for a minute, talks to the centre, and leaves with Esc: the editor
# is back with the edit object where it was and its world byte for byte as
# before (world\edittemp.sit, which the editor writes on entering, from this
# flight and from the next).
#
# The flight is read as the user reads it: the ATC lines zavedit prints
# (`atc: <frequency> <speaker>: <words>`) and the flight bar, which a flight
# whose stdout is no terminal prints once a second (`flight: speed S kt,
# altitude A ft, vertical speed V ft/min, engine R rpm, heading H`).
#
# tests/desktop/fly_on_x.sh <build folder> [folder for screenshots]
# Fails when Xvfb, xdotool or ImageMagick is missing (scripts/deps installs them).
set -euo pipefail
build=$(cd "$1" && pwd)
shots=${2:-}
for tool in Xvfb xdotool import convert compare; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
[ -z "$shots" ] || mkdir -p "$shots"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
started=$(date +%s)
say() { echo "[$(($(date +%s) - started)) s] $*"; }

. "$(dirname "$0")/own_x_server.sh"
start_own_x_server 1280x1024
# The X libraries keep memory to the end of the process: not ours to report.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
# Sound output starts with the flight; the dummy driver takes it.
export SDL_AUDIODRIVER=dummy

# Screen places (the window at the top left of the screen, its view of
# 640 x 480 below the menu bar of 18 pixels; the panel's points are the
# view's).
view_top=18
view_crop="640x480+0+$view_top"
# The Goto menu, its first item, and the Lat/Lon dialog's seconds fields and
# its Goto button.
goto_menu="195 8"; goto_latlon="230 24"
latitude_seconds="555 315"; longitude_seconds="555 334"; goto_button="573 440"
# The Ground Information window's latitude and longitude lines.
ground_crop="260x36+645+554"
# The flight bar (grey) and the panel below the view's upper part.
bar_point="150 290"
panel_crop="640x200+0+298"
# The 3D view above the panel.
outside_crop="640x250+0+$view_top"
# The autopilot face: lamps of 12 points, 13 apart, from the panel's (320, 386).
lamp_point() { echo "$((320 + ($1 - 1) % 9 * 13 + 6)) $((386 + view_top + ($1 - 1) / 9 * 13 + 6))"; }
ap_lamp=1; hdg_lamp=2; alt_lamp=6
# Over the view: where the keys go (there is no window manager to give the
# window the focus: the keys go to the window under the pointer).
view_point="320 150"

screen() { import -window root "$work/$1.png"; }
shot() {
  screen "$1"
  [ -z "$shots" ] || cp "$work/$1.png" "$shots/$1.png"
}
pixel() { convert "$work/$1.png" -format "%[pixel:p{$2,$3}]" info:; }
rgb() { pixel "$@" | sed -e 's/^[a-z]*(//' -e 's/)$//'; }
# Pixels that differ between the same crop of two screens.
changed() {
  local a=$1 b=$2 crop=$3 fuzz=${4:-0}
  convert "$work/$a.png" -crop "$crop" +repage "$work/a.png"
  convert "$work/$b.png" -crop "$crop" +repage "$work/b.png"
  local n
  n=$(compare -fuzz "$fuzz%" -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true)
  echo "${n%% *}"
}
# Whether a pixel is the flight bar's grey.
grey() { rgb "$@" | awk -F, '{ exit !($1 >= 112 && $1 <= 144 && $2 >= 112 && $2 <= 144 && $3 >= 112 && $3 <= 144) }'; }
# Distinct colours in a crop.
colours() { convert "$work/$1.png" -crop "$2" +repage -format "%k" info:; }

out="$work/zavedit.out"
err="$work/zavedit.err"
# Lines of the output the steps have read: each step waits for lines after it.
read_to=0
mark() { read_to=$(wc -l <"$out"); }
# The first new line matching an extended pattern, waited for up to $2 s.
wait_line() {
  local pattern=$1 until=$(($(date +%s) + $2)) line
  while :; do
    line=$(tail -n +"$((read_to + 1))" "$out" | grep -E -m1 -- "$pattern" || true)
    [ -n "$line" ] && { echo "$line"; return 0; }
    alive && [ "$(date +%s)" -lt "$until" ] || return 1
    sleep 0.2
  done
}
alive() { kill -0 "$editor" 2>/dev/null; }
# The last flight bar printed: speed, altitude, vertical speed, rpm, heading.
bar() {
  local line
  line=$(grep -E '^flight: ' "$out" | tail -n1 || true)
  [ -n "$line" ] || { echo "0 0 0 0 0"; return; }
  echo "$line" | sed -E 's/^flight: speed (-?[0-9]+) kt, altitude (-?[0-9]+) ft, vertical speed (-?[0-9]+) ft\/min, engine (-?[0-9]+) rpm, heading ([0-9]+)$/\1 \2 \3 \4 \5/'
}
speed() { bar | awk '{print $1}'; }
altitude() { bar | awk '{print $2}'; }
climb() { bar | awk '{print $3}'; }
rpm() { bar | awk '{print $4}'; }
heading() { bar | awk '{print $5 + 0}'; }
# Degrees between two headings.
heading_off() { awk -v a="$1" -v b="$2" 'BEGIN { d = (a - b) % 360; if (d < 0) d += 360; if (d > 180) d = 360 - d; print d }'; }
# Waits up to $2 s for a condition on the flight bar (an awk expression of
# s, a, v, r, h), pressing nothing.
wait_bar() {
  local condition=$1 until=$(($(date +%s) + $2))
  while :; do
    bar | awk "{ s = \$1; a = \$2; v = \$3; r = \$4; h = \$5; exit !($condition) }" && return 0
    alive && [ "$(date +%s)" -lt "$until" ] || return 1
    sleep 0.3
  done
}

pointer_on_view() { xdotool mousemove $view_point; }
# A key pressed and held for a moment: the airplane's keys are read each
# frame from the keys held down.
press() {
  local hold=${2:-0.15}
  local keys=(${1//+/ })
  pointer_on_view
  for k in "${keys[@]}"; do xdotool keydown "$k"; done
  sleep "$hold"
  for ((i = ${#keys[@]} - 1; i >= 0; i--)); do xdotool keyup "${keys[$i]}"; done
}
click() { xdotool mousemove $1 $2 click 1; sleep 0.3; }

# Where the flight stops when a step it needs failed.
give_up() {
  fail "$*"
  shot given_up
  echo "zavedit printed:"; tail -n 40 "$out"; tail -n 20 "$err"
  echo "$failures failed"
  exit 1
}

"$build/apps/makesample/makesample" "$work/sample" >/dev/null
(cd "$work/sample" && exec "$build/apps/zavedit/zavedit" >"$out" 2>"$err") &
editor=$!
pids+=($editor)

# 1. The editor, its view drawn.
window=""
for _ in $(seq 120); do
  window=$(xdotool search --onlyvisible --name '^Zav! Scenery Editor' 2>/dev/null | tail -n1 || true)
  [ -n "$window" ] && break
  sleep 0.5
done
[ -n "$window" ] || give_up "zavedit showed no window"
for _ in $(seq 120); do
  screen editor
  [ "$(colours editor "$view_crop")" -gt 8 ] && [ "$(colours editor "$ground_crop")" -gt 1 ] && break
  sleep 0.5
done
say "the editor is up"
# The keys go to the view once it has been clicked.
click $view_point

# 2. The sample's edit position is 200 ft short of runway 36 and 100 ft east
# of its centre line; Goto > Lat/Lon Position puts the edit object 100 ft
# past the threshold on the centre line (3.0" of latitude north, 1.25" of
# longitude west).
click $goto_menu
click $goto_latlon
sleep 1
xdotool mousemove $latitude_seconds click 1 key End key --repeat 12 BackSpace type "3.70"
xdotool mousemove $longitude_seconds click 1 key End key --repeat 12 BackSpace type "33.12"
shot goto_runway
click $goto_button
moved=0
for _ in $(seq 50); do
  screen on_runway
  [ "$(changed editor on_runway "$ground_crop")" -gt 0 ] && { moved=1; break; }
  sleep 0.2
done
[ "$moved" -eq 1 ] || give_up "Goto > Lat/Lon Position did not move the edit object"
sleep 2
shot editor_on_runway
say "the edit object is on runway 36"

# 3. Fly From Here.
mark
click $view_point
xdotool key ctrl+f
first=$(wait_line '^flight: ' 90) || give_up "Ctrl+F did not start a flight"
say "flying: $first"
kept=$(find "$work/sample" -iname edittemp.sit | head -n1)
[ -n "$kept" ] || give_up "entering the flight kept no world in edittemp.sit"
cp "$kept" "$work/world_before.sit"
sleep 2
shot cockpit
grey cockpit $bar_point || fail "no grey flight bar at ($bar_point): $(rgb cockpit $bar_point)"
[ "$(colours cockpit "$panel_crop")" -gt 40 ] || fail "the panel is not drawn ($(colours cockpit "$panel_crop") colours)"
[ "$(rgb cockpit $(lamp_point $hdg_lamp))" != "0,0,0" ] || fail "the autopilot face is not drawn"
on_ground=$(altitude)

# 4. The tower from the ATC window: ` opens the auto-tuner, 3 is the tower
# (1 picks SMP when the tuner asks which field's), ` again the tower's menu,
# 1 requests the takeoff clearance.
mark
press grave
sleep 1.5
shot atc_tuner
press 3
sleep 1.5
press 1
sleep 1.5
press grave
sleep 1.5
shot atc_tower
press 1
called=$(wait_line '^atc: [0-9.]+ N350SP: ' 20) || give_up "the pilot said nothing to the tower"
say "$called"
case "$called" in
  "atc: 118.30 N350SP: SMP Tower, N350SP, "*) ;;
  *) fail "the call was not to SMP Tower on 118.30: $called" ;;
esac
cleared=$(wait_line '^atc: 118\.30 [^N][^:]*: ' 30) || give_up "the tower did not answer"
say "$cleared"
shot cleared
words=${cleared#atc: 118.30 *: }
# A whole sentence: to the call sign, from the tower, the clearance, and no
# word left out (no empty place between commas, nothing dangling at the end).
echo "$words" | grep -Eq '^N350SP, SMP Tower, (runway 36, )?cleared for takeoff(, [a-z0-9 ]+)*$' ||
  fail "the tower did not clear N350SP for takeoff in a whole sentence: $words"
case "$words" in *", ,"*|*"  "*|*", "|*",") fail "a word is missing: $words" ;; esac
# The pilot reads the clearance back (` and 2), so the tower does not ask
# "how do you read".
# The window offers the readback once the tower has said it all.
sleep 6
mark
press grave
sleep 1.5
shot atc_readback
press 2
readback=$(wait_line '^atc: 118\.30 N350SP: ' 15) || fail "the pilot could not read the clearance back (\` and 2)"
say "${readback:-}"

# 5. The brake let go, full throttle (the engine started by E when it does
# not run), the roll, and the nose up at 60 kt.
press shift+b
press shift+Prior
if ! wait_bar 'r > 1500' 8; then
  say "the engine runs at $(rpm) rpm: E"
  press e
  wait_bar 'r > 1500' 20 || give_up "the engine does not run (E and full throttle; $(rpm) rpm)"
fi
say "rolling: $(bar)"
wait_bar 's >= 60' 60 || give_up "the takeoff roll did not reach 60 kt: $(bar)"
shot takeoff_roll
screen climb_early
# One short pull (the elevator stays where the keys put it), the controls
# centred once the wheels leave the ground.
for _ in 1 2 3 4 5 6; do
  say "rotate at $(speed) kt"
  press Down 0.1
  wait_bar "a > $on_ground + 10 || v > 300" 5 && break
done
wait_bar "a > $on_ground + 10 || v > 300" 10 || give_up "the airplane did not lift off: $(bar)"
press KP_Begin
say "airborne: $(bar)"

# 6. AP and HDG clicked on the face at once: the autopilot holds the
# climb's attitude and the heading of the bug; ALT clicked at 1,500 ft.
screen before_autopilot
click $(lamp_point $ap_lamp)
click $(lamp_point $hdg_lamp)
pointer_on_view
shot airborne
wait_bar 'a >= 1500' 180 || give_up "the climb did not reach 1,500 ft: $(bar)"
click $(lamp_point $alt_lamp)
pointer_on_view
say "at 1,500 ft: $(bar)"
# Cruise power.
press Next 0.5
shot climb
# The terrain below moved between the two shots, on the runway and in the
# climb.
moved=$(changed climb_early climb "$outside_crop" 5)
say "the view changed in $moved pixels"
[ "$moved" -gt 2000 ] || fail "the world outside did not move in the climb ($moved pixels changed)"

# 7. Lit, AP, HDG and ALT hold heading and altitude for a minute.
sleep 2
shot autopilot
for lamp in $ap_lamp $hdg_lamp $alt_lamp; do
  [ "$(rgb before_autopilot $(lamp_point $lamp))" != "$(rgb autopilot $(lamp_point $lamp))" ] ||
    fail "lamp $lamp of the autopilot face did not light"
done
# HDG turns to its bug first: the minute starts once the heading is steady
# (2 degrees in 3 s).
for _ in $(seq 10); do
  h0=$(heading); sleep 3
  [ "$(heading_off "$(heading)" "$h0")" -le 2 ] && break
done
held_altitude=$(altitude); held_heading=$(heading)
say "autopilot holds: $(bar)"
low=$held_altitude; high=$held_altitude; worst=0
minute_ends=$(($(date +%s) + 60))
while [ "$(date +%s)" -lt "$minute_ends" ]; do
  sleep 1
  alive || give_up "zavedit ended on autopilot: $(tail -n 5 "$err")"
  a=$(altitude); off=$(heading_off "$(heading)" "$held_heading")
  [ "$a" -lt "$low" ] && low=$a
  [ "$a" -gt "$high" ] && high=$a
  awk -v o="$off" -v w="$worst" 'BEGIN { exit !(o > w) }' && worst=$off
done
say "over a minute: altitude $low to $high ft, heading off by up to $worst degrees"
shot autopilot_minute
[ $((high - held_altitude)) -le 100 ] && [ $((held_altitude - low)) -le 100 ] ||
  fail "ALT did not hold $held_altitude ft: $low to $high ft in a minute"
awk -v w="$worst" 'BEGIN { exit !(w <= 10) }' || fail "HDG did not hold $held_heading: off by $worst degrees"

# 8. The centre: Ctrl+` opens the auto-tuner (` alone opens the menu of the
# facility tuned, the tower); in the air its third service is "Center",
# which tunes the centre of the area; ` then opens the centre's menu and 1
# asks its first request.
mark
press ctrl+grave
sleep 1.5
shot atc_tuner_air
press 3
sleep 1.5
press grave
sleep 1.5
shot atc_center
press 1
call=$(wait_line '^atc: 132\.45 N350SP: ' 20) || fail "the pilot said nothing on 132.45 (the centre)"
say "${call:-}"
answer=$(wait_line '^atc: 132\.45 [^N][^:]*: ' 30) || fail "the centre did not answer on 132.45"
say "${answer:-}"
case "${answer:-}" in *"SAMPLE CENTER"*) ;; *) fail "the centre did not name itself SAMPLE CENTER: ${answer:-}" ;; esac
shot center

# 9. Esc: the editor is back, the edit object where it was.
press Escape
back=0
for _ in $(seq 100); do
  sleep 0.3
  screen editor_again
  [ "$(changed editor_on_runway editor_again "$ground_crop")" -eq 0 ] && ! grey editor_again $bar_point &&
    { back=1; break; }
done
shot editor_again
[ "$back" -eq 1 ] || fail "Esc did not bring the editor back with the edit object where it was"
say "the editor is back"
# The view from the edit object as before the flight (the tile outlines blink).
view_off=$(changed editor_on_runway editor_again "$view_crop" 10)
[ "$view_off" -lt 20000 ] || fail "the editor's view is not the one before the flight ($view_off pixels differ)"

# 10. The world as before: the next flight keeps it in edittemp.sit again.
rm -f "$kept"
mark
click $view_point
xdotool key ctrl+f
wait_line '^flight: ' 90 >/dev/null || fail "the second flight did not start"
kept=$(find "$work/sample" -iname edittemp.sit | head -n1)
if [ -n "$kept" ]; then
  cp "$kept" "$work/world_after.sit"
  cmp -s "$work/world_before.sit" "$work/world_after.sit" || {
    fail "the editor's world changed in the flight's round trip (edittemp.sit)"
    diff "$work/world_before.sit" "$work/world_after.sit" | head -n 20 || true
  }
else
  fail "the second flight kept no world in edittemp.sit"
fi
press Escape
sleep 2
alive || fail "zavedit ended: $(tail -n 5 "$err")"
grep -E '^atc: ' "$out" | sed 's/^/heard: /'
if grep -q 'how do you read' "$out"; then fail "the tower asked how it was read after the readback"; fi
if grep -Eiq 'crash|fault|error' "$err"; then fail "zavedit told of a fault: $(grep -Ei 'crash|fault|error' "$err" | head -n 5)"; fi

say "done"
if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "fly on x: all checks passed"
