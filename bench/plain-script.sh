#!/usr/bin/env bash
# The floor for passes with changes: the five Git commands of a pass, COUNT times, with no checks,
# no captured output and no log.
# Usage: ROOT=DIR plain-script.sh COUNT
cd "$ROOT" || exit 1
for ((i = 0; i < $1; i++)); do
  git status -s --untracked-files=normal --no-branch >/dev/null
  git add .
  git config user.name system
  git config user.email scancommit@system.invalid
  git commit -am Update >/dev/null
done
