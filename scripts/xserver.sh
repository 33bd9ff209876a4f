# Starts Xvfb with a window manager for the GUI tests unless a display is already usable.
# Source it, then call start_xserver; the server ends with the calling shell.
start_xserver() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    return 0
  fi
  local n=99
  while [ -e "/tmp/.X${n}-lock" ]; do n=$((n + 1)); done
  Xvfb ":${n}" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  PHONARIX_XVFB_PID=$!
  export DISPLAY=":${n}"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >/dev/null 2>&1 &
  PHONARIX_WM_PID=$!
  sleep 0.5
  trap 'kill "${PHONARIX_WM_PID:-}" "${PHONARIX_XVFB_PID:-}" 2>/dev/null || true' EXIT
}
