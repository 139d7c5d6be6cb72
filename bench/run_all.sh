#!/usr/bin/env bash
# Times the generator's four derivations at orders 2, 3 and 4 (mfco = order),
# one process per derivation, and prints one table.
#   bash bench/run_all.sh [build dir]
set -u
build=${1:-build}
bin="$build/bench/derive_bench"
if [ ! -x "$bin" ]; then
  echo "run_all.sh: $bin is missing; build the derive_bench target first" >&2
  exit 1
fi
runs=("d1q3 ade" "d1q3 nse" "d2q5 ade" "d2q9 nse")
echo "lattice type order mfco  wall time  peak memory"
for order in 2 3 4; do
  for run in "${runs[@]}"; do
    "$bin" $run "$order" "$order" || echo "$run order $order: failed (status $?)"
  done
done
