#!/usr/bin/env bash
# The floor for a capture: the fake client's output held whole in memory, then written out.
# Usage: FAKE_CLIENT_BYTES=N hold-in-memory.sh FAKE_CLIENT HOLD_IN_MEMORY
"$1" add . | "$2" >/dev/null
