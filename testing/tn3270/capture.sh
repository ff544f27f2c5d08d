#!/usr/bin/env bash
# Records the committed terminal captures again (needs s3270 and hercules installed):
#   testing/tn3270/capture.sh BUILD_DIR OUT_DIR
# writes OUT_DIR/testhost_tn3270e.cap and OUT_DIR/hercules_logo.cap (without notes).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin="$(cd "$1" && pwd)/testing/tn3270"
out="$(cd "$2" && pwd)"
relay_port=30231

# Waits until the program writing FILE has printed "listening".
wait_listening() {
  for _ in $(seq 100); do
    grep -q listening "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "no listener: $1" >&2
  return 1
}

# capture NAME HOST_PORT S3270_OPTIONS SCRIPT HOST_COMMAND...
capture() {
  local name="$1" port="$2" opts="$3" script="$4"
  shift 4
  local work
  work="$(mktemp -d)"
  (cd "$work" && exec "$@") >"$work/host.out" 2>&1 &
  local host=$!
  "$bin/tn3270_capture" relay "$relay_port" 127.0.0.1 "$port" "$out/$name.cap" >"$work/relay.out" &
  local relay=$!
  wait_listening "$work/relay.out"
  [ "$name" = hercules_logo ] && for _ in $(seq 100); do
    grep -q HHCTE003I "$work/host.out" 2>/dev/null && break; sleep 0.1; done
  [ "$name" = testhost_tn3270e ] && wait_listening "$work/host.out"
  # shellcheck disable=SC2086
  timeout 60 s3270 $opts <"$here/$script" >"$work/s3270.out" 2>&1 || true
  wait "$relay" || true
  kill "$host" 2>/dev/null || true
  wait "$host" 2>/dev/null || true
  rm -rf "$work"
}

capture testhost_tn3270e 30230 "-model 3278-4-E" testhost_session.s3270 "$bin/tn3270_testhost" 30230
capture hercules_logo 30232 "-model 3278-2" hercules_session.s3270 hercules -d -f "$here/hercules.cnf"
