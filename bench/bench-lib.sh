# shellcheck shell=bash
# The measuring helpers of the benchmark scripts, sourced by bench/run-benchmarks,
# bench/run-scaling and bench/run-windows-benchmark. They keep the results (hyperfine's, or rows
# in its format) in $work and read the globals $rounds, $runs and $warmup, which the sourcing
# script sets.
# shellcheck disable=SC2154

# compare NAME COMMAND... : hyperfine over named commands ("name=command", run without a shell),
# in $rounds rounds of $runs runs each, so that the contenders take turns and a slow spell of a
# noisy machine hits all of them alike. Every other round runs them in reverse order: a contender
# that always ran first (or right after a given other one) would otherwise carry a bias of its
# place in the round, which showed as a few percent of CPU time with six contenders.
compare() {
  local name=$1 args=() reversed=() pair round
  shift
  for pair in "$@"; do
    args+=(-n "${pair%%=*}" "${pair#*=}")
    reversed=(-n "${pair%%=*}" "${pair#*=}" "${reversed[@]}")
  done
  for ((round = 1; round <= rounds; round++)); do
    if ((round % 2 == 1)); then set -- "${args[@]}"; else set -- "${reversed[@]}"; fi
    hyperfine -N --style basic --runs "$runs" --warmup "$((round == 1 ? warmup : 0))" \
      --export-csv "$work/$name.$round.csv" "$@" >&2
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
