#!/usr/bin/env bash
# Runs libFuzzer targets side by side, at most SLOTS at once (one a core),
# each for SECONDS:
#   fuzz.sh BIN_DIR SECONDS SLOTS TARGET...
# Each target works in build/fuzz/<target>/ (the logs the plug-in writes
# there are its own), grows build/fuzz/corpus/<target>/ from
# fuzz/corpus/<target>/, leaves crash inputs in build/fuzz/artifacts/<target>/
# and its whole output in build/fuzz/<target>.log. Each one's final stats are
# shown, the end of its log when it fails.
set -uo pipefail

if [ $# -lt 4 ]; then
  echo "usage: fuzz.sh BIN_DIR SECONDS SLOTS TARGET..." >&2
  exit 2
fi
bin=$(cd "$1" && pwd)
seconds=$2
slots=$3
shift 3
[ "$slots" -ge 1 ] 2>/dev/null || slots=1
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

for target in "$@"; do
  rm -f "$out/$target.status"
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do
    wait -n
  done
  echo "fuzz: $target for $seconds s"
  run_target "$target" &
done
wait

failed=0
for target in "$@"; do
  if [ "$(cat "$out/$target.status" 2>/dev/null)" = 0 ]; then
    grep '^stat::' "$out/$target.log" | sed 's/^/  /'
    echo "fuzz: $target passed (log: build/fuzz/$target.log)"
  else
    tail -n 60 "$out/$target.log"
    echo "fuzz: $target FAILED (log: build/fuzz/$target.log)"
    failed=1
  fi
done
exit $failed
