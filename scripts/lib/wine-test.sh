#!/usr/bin/env bash
# Runs one test program under Wine, then restarts the prefix's Wine session, so that the
# next test starts clean: Wine keeps a system-wide hook's library (and so the Collector's
# named objects it holds) loaded in its own background processes after the hook is gone.
"$@"
rc=$?
if [ -n "${WINEPREFIX:-}" ]; then
  wineserver -k >/dev/null 2>&1 </dev/null
  wineserver -w >/dev/null 2>&1 </dev/null
  wineserver -p >/dev/null 2>&1 </dev/null
  # Wine's background processes must not hold the test runner's output open.
  wineboot >/dev/null 2>&1 </dev/null
fi
exit $rc
