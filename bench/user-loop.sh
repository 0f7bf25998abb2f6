#!/usr/bin/env bash
# The shell loop a user would write instead of running scancommit: the same settings, the same
# five Git commands and a timestamped log on standard error. The benchmarks run it next to
# scancommit and stop both the same way.
# shellcheck source=bench/bench-lib.sh
source "$(dirname "$0")/bench-lib.sh" || exit 1
cd "${ROOT:-/tmp}" || exit 1
interval=${SCAN_INTERVAL:-60}

log() { echo "$(date +%H:%M:%S.%6N) $*" >&2; }

while true; do
  log "Running at $(date -Iseconds)"
  if ! status=$(git "${git_status[@]}" 2>&1); then
    log "Error executing git status: $status"
  elif [ -z "$status" ]; then
    log "Nothing to commit"
  else
    log "Changes detected"
    if out=$(git add . 2>&1); then
      log "Changes added to index: $out"
      git config user.name system
      git config user.email scancommit@system.invalid
      if out=$(git commit -am Update 2>&1); then
        log "Changes committed: $out"
      else
        log "Error executing git commit: $out"
      fi
    else
      log "Error executing git add: $out"
    fi
  fi
  sleep "$interval"
done
