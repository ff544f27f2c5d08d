# Sourced by scripts/test and scripts/run: a private 32-bit Wine prefix under the build
# folder, an Xvfb of our own when there is no display, and a persistent wineserver.
# wine_env_stop stops exactly the processes wine_env_start started, by process id.

WINE_ENV_XVFB_PID=""
WINE_ENV_SERVER_PID=""

# True when a wineserver already serves $WINEPREFIX (its socket folder is named after the
# prefix folder's device and inode).
wine_env_server_running() {
  [ -d "$WINEPREFIX" ] || return 1
  local dev ino
  read -r dev ino < <(stat -c '%d %i' "$WINEPREFIX")
  local name socket
  name="$(printf 'server-%x-%x' "$dev" "$ino")"
  for socket in "/tmp/.wine-$(id -u)/$name/socket" /tmp/wine-*/"$name"/socket; do
    [ -S "$socket" ] && [ -O "$socket" ] && return 0
  done
  return 1
}

# QOR_WINE_ROOT, when set, puts the prefix there instead (a run that must leave the tests'
# prefix alone).
wine_env_start() {
  local root="${QOR_WINE_ROOT:-$1}" need_display="${2:-yes}"
  export WINEARCH=win32
  export WINEPREFIX="$root/wine/prefix"
  export WINEDEBUG="${WINEDEBUG:--all}"
  export WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$root/wine"

  if [ "$need_display" = yes ] && [ -z "${DISPLAY:-}" ]; then
    local fdfile="$root/wine/xvfb.display"
    rm -f "$fdfile"
    # In a session of its own: Ctrl+C on the terminal must not end the display under a
    # program that is still closing.
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" \
      >"$root/wine/xvfb.log" 2>&1 &
    WINE_ENV_XVFB_PID=$!
    local i
    for i in $(seq 1 100); do
      [ -s "$fdfile" ] && break
      sleep 0.1
    done
    [ -s "$fdfile" ] || { echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=":$(tr -dc 0-9 <"$fdfile")"
  fi

  # A prefix whose server runs already (a caller's) is left to that caller.
  if ! wine_env_server_running; then
    setsid wineserver -f -p >"$root/wine/wineserver.log" 2>&1 &
    WINE_ENV_SERVER_PID=$!
  fi

  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >"$root/wine/wineboot.log" 2>&1
    # A crashing program must end (and fail its test) instead of waiting on a dialog.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
      >>"$root/wine/wineboot.log" 2>&1
  else
    # Start Wine's own background processes here, so that they do not inherit the output
    # of the first test (ctest would wait for them to close it).
    wineboot >"$root/wine/wineboot.log" 2>&1
  fi
}

wine_env_stop() {
  if [ -n "$WINE_ENV_SERVER_PID" ]; then
    # Ends the processes of our private prefix (Wine's own services among them).
    wineserver -k 2>/dev/null || true
    kill "$WINE_ENV_SERVER_PID" 2>/dev/null || true
    wait "$WINE_ENV_SERVER_PID" 2>/dev/null || true
    WINE_ENV_SERVER_PID=""
  fi
  if [ -n "$WINE_ENV_XVFB_PID" ]; then
    kill "$WINE_ENV_XVFB_PID" 2>/dev/null || true
    wait "$WINE_ENV_XVFB_PID" 2>/dev/null || true
    WINE_ENV_XVFB_PID=""
  fi
}
