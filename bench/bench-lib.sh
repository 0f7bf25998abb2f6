# shellcheck shell=bash
# What the benchmark scripts share, sourced by the drivers (bench/run-benchmarks,
# bench/run-scaling, bench/run-windows-benchmark) and by the shell contenders
# (bench/plain-script.sh, bench/user-loop.sh): Git's status command of a pass, the drivers'
# common options, tool checks and tables, the order of the contenders in a round, and the
# measuring helpers. Those keep the results (hyperfine's, or rows in its format) in $work and read
# the globals $rounds, $runs and $warmup, which the driver sets.
# shellcheck disable=SC2154

# The arguments of the `git status` that starts every pass, as the program runs it.
git_status=(status -s --untracked-files=normal --no-branch)

# bench_option ARGUMENT...: takes the option at the front of the arguments when every driver has
# it (--smoke; --build-dir DIR, the build tree with the program and bench/'s helpers; --output
# FILE, where the tables go too) and sets `taken` to the number of arguments it used, 0 for any
# other. The driver sets the defaults of smoke, build_dir and output first.
bench_option() {
  taken=0
  case $1 in
    --smoke) smoke=true taken=1 ;;
    --build-dir) build_dir=$(cd "${2:?--build-dir needs a directory}" && pwd) taken=2 ;;
    --output) output=${2:?--output needs a file} taken=2 ;;
  esac
}

# usage: the synopsis at the top of the driver, on standard error; exits 2.
usage() {
  sed -n '/^# Usage/,/^#$/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
}

# require_built FILE...: each FILE is an executable, or the driver exits 1 naming it.
require_built() {
  local file
  for file in "$@"; do
    [[ -x $file ]] || { echo "missing: $file (build first)" >&2; exit 1; }
  done
}

# require_installed COMMAND...: without one of the measuring tools the benchmark cannot run at
# all; it is reported as skipped (77, as CTest expects), not as failed. CI installs them.
require_installed() {
  local command
  for command in "$@"; do
    command -v "$command" >/dev/null || { echo "skipped: $command is not installed" >&2; exit 77; }
  done
}

# row CELL...: appends a table row of the cells to the array `rows`.
row() {
  local line="|" cell
  for cell in "$@"; do line+=" $cell |"; done
  rows+=("$line")
}

# markdown_table HEADING... -- ROW...: a Markdown table with the rows, each already "| a | b |".
markdown_table() {
  local header="|" rule="|"
  while (($# > 0)) && [[ $1 != -- ]]; do
    header+=" $1 |" rule+="---|"
    shift
  done
  shift
  echo "$header"
  echo "$rule"
  (($# == 0)) || printf '%s\n' "$@"
}

# publish TEXT: the results, on standard output and, with --output, in that file.
publish() {
  echo "$1"
  [[ -z $output ]] || echo "$1" >"$output"
}

# round_order ROUND NAME...: the names, one a line, in their order in round ROUND: as given in
# odd rounds, reversed in even ones. A contender that always ran first (or right after a given
# other one) would otherwise carry a bias of its place in the round, which showed as a few
# percent of CPU time with six contenders.
round_order() {
  local round=$1 name names=()
  shift
  for name in "$@"; do
    if ((round % 2 == 1)); then names+=("$name"); else names=("$name" "${names[@]}"); fi
  done
  printf '%s\n' "${names[@]}"
}

# compare NAME COMMAND... : hyperfine over named commands ("name=command", run without a shell),
# in $rounds rounds of $runs runs each, so that the contenders take turns and a slow spell of a
# noisy machine hits all of them alike; the order changes by round_order.
compare() {
  local name=$1 args pair round
  shift
  for ((round = 1; round <= rounds; round++)); do
    args=()
    while IFS= read -r pair; do
      args+=(-n "${pair%%=*}" "${pair#*=}")
    done < <(round_order "$round" "$@")
    hyperfine -N --style basic --runs "$runs" --warmup "$((round == 1 ? warmup : 0))" \
      --export-csv "$work/$name.$round.csv" "${args[@]}" >&2
  done
}

# The median of the numbers on standard input.
median_of() {
  sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# per_round NAME COMMAND COLUMN: one figure of COMMAND per round: its median wall time ("wall")
# or its CPU time, user and system, of itself and everything it started ("cpu"); in seconds.
per_round() {
  local csv
  for csv in "$work/$1".*.csv; do
    awk -F, -v name="$2" -v what="$3" \
      'NR > 1 && $1 == name { print (what == "wall") ? $4 : $5 + $6 }' "$csv"
  done
}

# median NAME COMMAND [wall|cpu]: the median over the rounds of COMMAND's median wall time, or of
# its CPU time.
median() {
  per_round "$1" "$2" "${3:-wall}" | median_of
}

# ratio NAME A B [wall|cpu [BASE]]: A over B, per round; prints the median over the rounds and,
# with more than one round, the lowest and highest. With BASE, that command's figure of the same
# round is first taken off both (a fixed cost that both carry, such as starting a Wine program).
ratio() {
  local what=${4:-wall} base=${5:-} ratios
  ratios=$(paste <(per_round "$1" "$2" "$what") <(per_round "$1" "$3" "$what") \
    <(per_round "$1" "$base" "$what") |
    awk -v base="$base" '{ b = (base == "") ? 0 : $3; printf "%.4f\n", ($1 - b) / ($2 - b) }')
  printf '%.3f' "$(median_of <<<"$ratios")"
  if ((rounds > 1)); then
    printf ' (%.2f–%.2f)' "$(sort -g <<<"$ratios" | head -1)" "$(sort -g <<<"$ratios" | tail -1)"
  fi
}

ms() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }

# make_repo DIR FILES: a repository with FILES committed files, 100 to a directory.
make_repo() {
  local dir=$1 files=$2 i
  mkdir -p "$dir"
  git -C "$dir" init -q
  git -C "$dir" config user.name bench
  git -C "$dir" config user.email bench@example.invalid
  git -C "$dir" config gc.auto 0
  for ((i = 0; i < files; i++)); do
    ((i % 100 == 0)) && mkdir -p "$dir/d$((i / 100))"
    echo "file $i" >"$dir/d$((i / 100))/f$i.txt"
  done
  git -C "$dir" add .
  git -C "$dir" commit -q -m initial
}
