#!/usr/bin/env bash
# The processor time zavedit takes while the user does nothing: the program
# starts on a fresh sample folder in a window of its own X server, is left
# alone for the first 20 seconds (start-up, paging the scenery in) and then
# measured over 30 seconds. Prints the processor seconds per 10 seconds.
#
# bench/editor_at_rest.sh <build folder> [screen, e.g. 1280x1024]
set -euo pipefail
build=$(cd "$1" && pwd)
screen=${2:-1280x1024}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "editor_at_rest: $tool is not installed" >&2; exit 1; }
done
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/../tests/desktop/own_x_server.sh"
start_own_x_server "$screen"
export SDL_AUDIODRIVER=dummy
"$build/apps/makesample/makesample" "$work/sample" >/dev/null
(cd "$work/sample" && exec "$build/apps/zavedit/zavedit" >"$work/zavedit.log" 2>&1) &
editor=$!
pids+=($editor)
sleep 20
kill -0 "$editor" 2>/dev/null || { echo "editor_at_rest: zavedit ended: $(cat "$work/zavedit.log")" >&2; exit 1; }
before=$(awk '{print $14 + $15}' "/proc/$editor/stat")
sleep 30
after=$(awk '{print $14 + $15}' "/proc/$editor/stat")
awk -v ticks="$((after - before))" -v hz="$(getconf CLK_TCK)" -v screen="$screen" \
  'BEGIN { printf "editor at rest (%s): %.2f CPU seconds in 10 s\n", screen, ticks / hz / 3 }'
