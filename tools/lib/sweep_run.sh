#!/usr/bin/env bash
# Runs the long process-level message sweep for CTest, as a fuzz target runs (tools/fuzz
# message_sweep): the player with its settings sheet and the Today screen with its item, every
# window of both sent every message with every pair of hostile arguments, for a bounded time.
#   sweep_run.sh TODAY_TESTS SECONDS
# ZB_FUZZ_SECONDS replaces SECONDS; ZB_FUZZ_SECONDS_MAX bounds it (tools/test's share of its budget).
set -uo pipefail
binary=$1 seconds=${ZB_FUZZ_SECONDS:-$2}
if [ -n "${ZB_FUZZ_SECONDS_MAX:-}" ] && [ "$seconds" -gt "$ZB_FUZZ_SECONDS_MAX" ]; then
  seconds=$ZB_FUZZ_SECONDS_MAX
fi
# The test binary's watchdog gives the sweep its time and the programs' start and close beside it.
ZB_SWEEP_EVERY=1 ZB_SWEEP_SECONDS=$seconds ZB_TEST_SECONDS=$((seconds + 300)) exec "$binary" --gtest_filter='MessageSweep.*'
