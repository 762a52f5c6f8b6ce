#!/usr/bin/env bash
# Runs libFuzzer targets side by side, each for SECONDS, at most AT_ONCE of
# them at a time:
#   fuzz.sh BIN_DIR SECONDS AT_ONCE CORES TARGET... [-- COMMAND...]
# Each target works in build/fuzz/<target>/ (the logs the plug-in writes
# there are its own), grows build/fuzz/corpus/<target>/ from
# fuzz/corpus/<target>/, leaves crash inputs in build/fuzz/artifacts/<target>/
# and its whole output in build/fuzz/<target>.log. Each one's final stats are
# shown, the end of its log when it fails.
#
# COMMAND, when given, starts once every target has started and fewer of
# them run than there are CORES, at the lowest priority so that the fuzzers
# keep their cores; the fuzzers' report follows its output, and the exit
# status fails when either fails.
set -uo pipefail

if [ $# -lt 5 ]; then
  echo "usage: fuzz.sh BIN_DIR SECONDS AT_ONCE CORES TARGET... [-- COMMAND...]" >&2
  exit 2
fi
bin=$(cd "$1" && pwd)
seconds=$2
at_once=$3
cores=$4
shift 4
[ "$at_once" -ge 1 ] 2>/dev/null || at_once=1
[ "$cores" -ge 1 ] 2>/dev/null || cores=1
targets=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  targets+=("$1")
  shift
done
[ $# -gt 0 ] && shift
beside=("$@")
source_dir=$(cd "$(dirname "$0")/.." && pwd)
out=$source_dir/build/fuzz

run_target() {
  local target=$1
  mkdir -p "$out/$target" "$out/corpus/$target" "$out/artifacts/$target"
  (cd "$out/$target" && "$bin/$target" -max_total_time="$seconds" -print_final_stats=1 \
     -artifact_prefix="$out/artifacts/$target/" "$out/corpus/$target" \
     "$source_dir/fuzz/corpus/$target" >"$out/$target.log" 2>&1)
  echo $? >"$out/$target.status"
}

running() { jobs -rp | wc -l; }

for target in "${targets[@]}"; do
  rm -f "$out/$target.status"
  while [ "$(running)" -ge "$at_once" ]; do
    wait -n
  done
  echo "fuzz: $target for $seconds s"
  run_target "$target" &
done

beside_status=0
if [ ${#beside[@]} -gt 0 ]; then
  while [ "$(running)" -ge "$cores" ]; do
    wait -n
  done
  nice -n 19 "${beside[@]}"
  beside_status=$?
fi
wait

failed=0
for target in "${targets[@]}"; do
  if [ "$(cat "$out/$target.status" 2>/dev/null)" = 0 ]; then
    grep '^stat::' "$out/$target.log" | sed 's/^/  /'
    echo "fuzz: $target passed (log: build/fuzz/$target.log)"
  else
    tail -n 60 "$out/$target.log"
    echo "fuzz: $target FAILED (log: build/fuzz/$target.log)"
    failed=1
  fi
done
if [ "$beside_status" -ne 0 ]; then
  echo "fuzz: ${beside[*]} FAILED beside the fuzzers (exit $beside_status)"
  failed=1
fi
exit $failed
