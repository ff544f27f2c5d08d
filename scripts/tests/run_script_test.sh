#!/usr/bin/env bash
# scripts/run end to end, on a display of its own: it builds only what it installs, puts the
# ARM adapter (without the outside library's stand-in) beside the Collector, names only
# screenshot tools that set-up installs, and Ctrl+C on its terminal closes the Collector the
# way a user does, so that its close sequence runs before the display goes.
#
#   run_script_test.sh BUILD_WIN32_FOLDER
set -uo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
build="$1"
log="$build/log/QorAgent.log"
out="$(mktemp)"
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.2
  done
}

new_log() { tail -c +$((log_start + 1)) "$log" 2>/dev/null; }
log_has() { new_log | grep -qF -- "$1"; }

# A program only a test needs, made out of date: scripts/run must leave it so.
touch "$top/testing/standins/libarm4/libarm4_standin.cpp"

# What scripts/run installs is not left over from an earlier run.
rm -f "$build/bin/QorArm4.dll" "$build/bin/Libarm4.dll"
# The Collector rolls its log at start; what is there now belongs to earlier runs.
rm -f "$log"
log_start=0
# With job control the script gets a process group of its own, as the foreground job of a
# terminal has (and SIGINT is not ignored): Ctrl+C there is SIGINT to that group.
# A prefix of its own: what scripts/run registers (the service, the running mode, the
# manager's path) must not reach the other tests.
wine_root="$(mktemp -d)"
set -m
env -u DISPLAY -u WINEPREFIX QOR_WINE_ROOT="$wine_root" "$top/scripts/run" >"$out" 2>&1 &
run=$!
set +m
if ! wait_for 300 log_has "Collector event Name=QOREVENT Opened!"; then
  fail "the Collector did not come up"
  cat "$out"
  kill -INT -- -"$run" 2>/dev/null
fi
kill -INT -- -"$run"
if ! wait_for 60 eval '! kill -0 "$run" 2>/dev/null'; then
  fail "scripts/run did not end after Ctrl+C"
  kill -KILL -- -"$run" 2>/dev/null
fi
wait "$run" 2>/dev/null

log_has "The Tarnex Collector is terminating..." || fail "the Collector's window was not closed"
log_has "Tarnex Collector has terminated..." || fail "the Collector's close sequence did not run"

if cmake --build "$build" --target Libarm4 -- -n | grep -q libarm4_standin; then :; else
  fail "scripts/run built a program it does not install"
fi
log_has "ARM not initialized. Cannot load Libarm4.dll" ||
  fail "the missing outside ARM library was not named"
log_has "Cannot load QorArm4.dll" && fail "the ARM adapter was not installed"
[ -e "$build/bin/Libarm4.dll" ] && fail "the ARM stand-in was installed unasked"

# Every screenshot program the hint names comes from a package set-up installs (itself or
# one of their dependencies).
mapfile -t wanted < <(sed -n '/^packages=(/,/^)/p' "$top/scripts/setup" | tr ' ' '\n' |
  sed -e 's/:i386$//' -e '/^packages=(/d' -e '/^)$/d' -e '/^$/d')
for tool in $(sed -n 's/.*DISPLAY=:[0-9]* \([a-z]*\) .*/\1/p' "$out"); do
  path="$(command -v "$tool")" || { fail "hint tool $tool is not installed"; continue; }
  package="$(dpkg -S "$(readlink -f "$path")" 2>/dev/null | head -1 | cut -d: -f1)"
  found=no
  for p in "${wanted[@]}"; do
    if [ "$p" = "$package" ] ||
      apt-cache depends --no-recommends --no-suggests "$p" 2>/dev/null |
      grep -qx "  Depends: $package"; then
      found=yes
      break
    fi
  done
  [ $found = yes ] || fail "hint tool $tool ($package) is not installed by set-up"
done
grep -q "xwd" "$out" || fail "no screenshot hint"

rm -rf "$out" "$wine_root"
[ $failures -eq 0 ] && echo "run_script_test passed"
exit $((failures > 0))
