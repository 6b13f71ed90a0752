# Sourced by the whole-program comparisons: medians of repeated runs and
# their ratio against a goal. `status` becomes 1 when a comparison misses.

status=0

# "median min-max" of column $2 (default 1) of file $1.
stats() {
  awk -v c="${2:-1}" '{ print $c }' "$1" | sort -n |
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)], v[1] "-" v[NR] }'
}

# name, unit, ours, theirs (each "median range"), goal: ours / theirs at most.
compare() {
  local name=$1 unit=$2 goal=$5
  local ours ours_range theirs theirs_range verdict
  read -r ours ours_range <<<"$3"
  read -r theirs theirs_range <<<"$4"
  if awk -v o="$ours" -v t="$theirs" -v g="$goal" 'BEGIN { exit !(o <= t * g) }'; then
    verdict=met
  else
    verdict=MISSED
    status=1
  fi
  awk -v n="$name" -v u="$unit" -v o="$ours" -v orr="$ours_range" -v t="$theirs" \
    -v tr="$theirs_range" -v g="$goal" -v v="$verdict" \
    'BEGIN { printf "%-36s %9s %s (%s) vs %9s (%s)  %.2fx, goal <= %.2fx: %s\n",
             n, o, u, orr, t, tr, o / t, g, v }'
}
