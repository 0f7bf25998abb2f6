#!/usr/bin/env bash
# The raw throughput of a capture: the fake client's output through a pipe into cat.
# Usage: FAKE_CLIENT_BYTES=N pipe-to-cat.sh FAKE_CLIENT
"$1" add . | cat >/dev/null
