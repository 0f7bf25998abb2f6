# shellcheck shell=sh
# The harness's rescues: running a test program with them (run_rescued, through which
# tools/wine-run runs every Windows test program) and the summary of those a run made
# (rescue_marks and rescue_report, tools/test-all's). tests/harness/rescues-test tries the rules
# with a fake program. POSIX sh, as tools/wine-run is; tools/test-all's bash reads it too.
#
# A rescue is a second run of a program whose first run ended the way a start that failed in the
# test environment ends, not the way the program ends:
#
# - Every program run here (the test programs) writes before it does anything else, so one that
#   failed without writing a byte never reached its own code: Wine failed to start it, which was
#   seen once in a whole run, with nothing to say why.
# - Wine now and then refuses a start inside the program under test with ERROR_INTERNAL_ERROR
#   (seen in one of six whole Windows suites run in one session, on the committer's own start of
#   Git, which it logs as "fork/exec GIT: Internal error." and tries again in the next pass, as
#   it should), and a test that expects that pass to commit fails for Wine's sake. A program that
#   failed with that line in its output (its lines may end in CR LF) is run once more. No test
#   provokes that error: on Windows it is not a start's answer.
#
# Never rescued: a program that succeeded, one that failed in any other way, a second run, and a
# program stopped from outside: one ended by a signal (a status above 128, as the shell reports
# it), or any run while this shell was sent TERM, INT or HUP (a timeout's, say), which
# ends the program and returns 128 + the signal's number whatever the program's status was.
#
# Each rescue says so on standard error and appends one line "WHO: WHAT" to the file that
# SCANCOMMIT_RESCUE_LOG names, which tools/test-all counts: CTest shows a test's output only
# when it fails, so a rescued test would otherwise leave no trace.

# rescue_reason STATUS OUTPUT: why a run that ended with STATUS, having written the file OUTPUT
# (its standard output and error), is to be made again; fails when it is not.
rescue_reason() {
  [ "$1" -ne 0 ] && [ "$1" -le 128 ] || return 1
  if [ ! -s "$2" ]; then
    echo "ended with status $1 before writing anything; starting it again"
  elif grep -q 'fork/exec .*: Internal error\.' "$2"; then
    echo "ended with status $1 after Wine refused a start of the program it tests (Internal error.); running it again"
  else
    return 1
  fi
}

# run_rescued WHO COMMAND [ARGUMENT...]: runs COMMAND, and once more when rescue_reason says so;
# returns the status of its last run (see above for a stop from outside). WHO names the program
# in messages.
#
# The program's output goes through relays instead of straight to our standard streams. Every
# Windows process that the program starts under Wine inherits the Linux streams of its parent;
# one that outlives the program (Wine does not always end a child whose job is terminated while
# it is still starting up) would otherwise hold CTest's output pipe open, and CTest would wait
# for it forever, its timeout included. The relays are stopped once the program has ended and
# its output is through. They keep a copy, which tells whether the program wrote anything.
run_rescued() {
  rescued_who=$1
  shift
  rescued_dir=$(mktemp -d)
  rescued_signal=
  rescued_program=
  trap 'rm -rf "$rescued_dir"' EXIT
  trap 'rescued_stop 15' TERM
  trap 'rescued_stop 2' INT
  trap 'rescued_stop 1' HUP
  rescued_attempt 1 "$@"
  if [ -z "$rescued_signal" ] &&
    rescued_reason=$(rescue_reason "$rescued_status" "$rescued_dir/written1"); then
    echo "wine-run: $rescued_who $rescued_reason" >&2
    if [ -n "${SCANCOMMIT_RESCUE_LOG:-}" ]; then
      echo "wine-run: $rescued_who $rescued_reason" >>"$SCANCOMMIT_RESCUE_LOG" ||
        echo "wine-run: could not write to the rescue log $SCANCOMMIT_RESCUE_LOG" >&2
    fi
    rescued_attempt 2 "$@"
  fi
  if [ -n "$rescued_signal" ]; then
    echo "wine-run: $rescued_who was stopped from outside (signal $rescued_signal)" >&2
    return $((128 + rescued_signal))
  fi
  if [ "$rescued_status" -ne 0 ]; then
    echo "wine-run: $rescued_who ended with status $rescued_status" >&2
  fi
  return "$rescued_status"
}

# The trap of a signal to this shell: the program is ended, and its run is the last.
rescued_stop() {
  rescued_signal=$1
  [ -z "$rescued_program" ] || kill "$rescued_program" 2>/dev/null || true
}

# rescued_attempt N COMMAND...: runs the command once; sets rescued_status.
rescued_attempt() {
  rescued_out=$rescued_dir/out$1
  rescued_err=$rescued_dir/err$1
  rescued_written=$rescued_dir/written$1
  shift
  mkfifo "$rescued_out" "$rescued_err"
  : >"$rescued_written"
  tee -a "$rescued_written" <"$rescued_out" &
  rescued_out_relay=$!
  tee -a "$rescued_written" <"$rescued_err" >&2 &
  rescued_err_relay=$!

  "$@" <&0 >"$rescued_out" 2>"$rescued_err" &
  rescued_program=$!
  # A signal that came before the program's number was known.
  [ -z "$rescued_signal" ] || kill "$rescued_program" 2>/dev/null || true
  # A trapped signal ends the wait early; wait again until the program is gone.
  while :; do
    wait "$rescued_program" && rescued_status=0 || rescued_status=$?
    kill -0 "$rescued_program" 2>/dev/null || break
  done
  rescued_program=

  # The relays end by themselves when nothing holds the pipes any more; give them a moment to
  # pass on what is left, then stop them. (The timer has streams of its own, for the reason
  # above, and not this shell's traps, so that it ends when it is no longer needed.)
  (
    trap - TERM INT HUP
    sleep 2 && kill "$rescued_out_relay" "$rescued_err_relay"
  ) </dev/null >/dev/null 2>&1 &
  rescued_timer=$!
  wait "$rescued_out_relay" "$rescued_err_relay" || true
  kill "$rescued_timer" 2>/dev/null || true
}

# rescue_marks LOG...: one line "LINES SUM LOG" for each LOG that exists: how many rescues it
# holds now, and their checksum. A log is only ever appended to, so these marks tell a run's own
# rescues from earlier ones.
rescue_marks() {
  for rescue_log in "$@"; do
    [ -f "$rescue_log" ] || continue
    printf '%s %s %s\n' "$(wc -l <"$rescue_log" | tr -d ' ')" "$(rescue_sum "$rescue_log" 0)" \
      "$rescue_log"
  done
}

# rescue_sum LOG LINES: the checksum of the first LINES lines of LOG (all with 0).
rescue_sum() {
  if [ "$2" -eq 0 ]; then cksum <"$1"; else head -n "$2" "$1" | cksum; fi | cut -d' ' -f1
}

# rescue_report MARKS LOG...: for each LOG, the rescues appended to it since MARKS (the output of
# rescue_marks) were taken, counted and shown, then the total. A log whose first lines are no
# longer those it held then was replaced meanwhile, which loses rescues: that is said, all its
# lines are counted, and the report fails; so does one that was deleted. (The logs' paths hold
# no blanks.)
rescue_report() {
  rescue_marks_taken=$1
  shift
  rescue_total=0
  rescue_replaced=
  # A marked log that is gone was deleted meanwhile.
  for rescue_log in $(printf '%s\n' "$rescue_marks_taken" | sed 's/^[0-9]* [0-9]* //'); do
    [ -f "$rescue_log" ] && continue
    echo "test-all: $rescue_log, which held rescues when the run began, was deleted" >&2
    rescue_replaced=1
  done
  for rescue_log in "$@"; do
    [ -f "$rescue_log" ] || continue
    rescue_mark=$(printf '%s\n' "$rescue_marks_taken" | awk -v file="$rescue_log" '
      { line = $0; sub(/^[0-9]+ [0-9]+ /, "", line) } line == file { print $1, $2 }')
    rescue_before=${rescue_mark%% *}
    rescue_before=${rescue_before:-0}
    if [ "$rescue_before" -gt 0 ] &&
      [ "$(rescue_sum "$rescue_log" "$rescue_before")" != "${rescue_mark#* }" ]; then
      echo "test-all: $rescue_log no longer begins with the $rescue_before rescues it held when the run began: it was replaced, not appended to" >&2
      rescue_replaced=1
      rescue_before=0
    fi
    rescue_count=$(($(wc -l <"$rescue_log") - rescue_before))
    [ "$rescue_count" -gt 0 ] || continue
    rescue_total=$((rescue_total + rescue_count))
    echo "test-all: $rescue_count in $rescue_log:"
    tail -n "$rescue_count" "$rescue_log" | sed 's/^/  /'
  done
  echo "test-all: rescues (programs started again after a failed start): $rescue_total"
  [ -z "$rescue_replaced" ]
}
