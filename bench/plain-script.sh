#!/usr/bin/env bash
# The floor for passes with changes: the five Git commands of a pass, COUNT times, with no checks,
# no captured output and no log.
# Usage: ROOT=DIR plain-script.sh COUNT
# shellcheck source=bench/bench-lib.sh
source "$(dirname "$0")/bench-lib.sh" || exit 1
cd "$ROOT" || exit 1
for ((i = 0; i < $1; i++)); do
  git "${git_status[@]}" >/dev/null
  git add .
  git config user.name system
  git config user.email scancommit@system.invalid
  git commit -am Update >/dev/null
done
