#!/usr/bin/env bash
# Frames a second of a flight on the sample, beside the editor's own frame:
# zavedit on a fresh sample folder, headless, on one core (taskset), flies
# /fly:3000 (the sample aircraft over the edit position, its cockpit and panel
# drawn at the editor's screen size, the AI traffic and weather of
# world\aitraffic.sit running), and then edits the same place without flying.
# Each is run for a short and a long count of frames; the difference of
# their processor seconds leaves the start-up out. Prints the frames a second of each and the processor.
#
# bench/flight_frames.sh <build folder> [frames, default 1800]
set -euo pipefail
build=$(cd "$1" && pwd)
frames=${2:-1800}
short=120
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
"$build/apps/makesample/makesample" "$work/sample" >/dev/null

# Processor seconds (user and system) of one run of zavedit with the words,
# on core 0: the frame loop paces its frames to the display, so wall time
# would measure the pacing, not the work of a frame.
seconds() {
  local TIMEFORMAT='%U %S' spent
  spent=$( { time (cd "$work/sample" && taskset -c 0 "$build/apps/zavedit/zavedit" "$@" >"$work/out.txt" \
    2>"$work/err.txt") ; } 2>&1 ) || { echo "flight_frames: zavedit $* failed: $(cat "$work/err.txt")" >&2; exit 1; }
  awk -v t="$spent" 'BEGIN { split(t, p, " "); printf "%.3f\n", p[1] + p[2] }'
}

rate() {
  local name=$1
  shift
  local a b
  a=$(seconds "$@" "/frames:$short")
  b=$(seconds "$@" "/frames:$frames")
  awk -v a="$a" -v b="$b" -v n="$((frames - short))" -v name="$name" \
    'BEGIN { printf "%-22s %7.1f frames a processor second (%d frames in %.2f s)\n", name, n / (b - a), n, b - a }'
}

echo "cpu: $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), one core"
rate "flight on the sample" /fly:3000
rate "editor, same place" 
