# Sourced by the scripts that run the windowed programs: starts an X server of
# the caller's own and points SDL, the home folders and the runtime folder at
# scratch places under $work. The caller defines `work` and the array `pids`
# (the server's pid is added for its clean-up).
# start_own_x_server <screen, e.g. 1280x1024>
start_own_x_server() {
  # The server writes its display number once it takes connections.
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$work/display" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
  export SDL_VIDEODRIVER=x11
  # The programs register themselves with the desktop of this scratch home.
  export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config"
  mkdir -p "$HOME"
  # zavedit's single-instance lock goes to a runtime folder of the caller's
  # own: a zavedit that another run holds open in the shared /tmp must not
  # keep this one from starting.
  export XDG_RUNTIME_DIR="$work/run"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
}
