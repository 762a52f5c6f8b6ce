#!/usr/bin/env bash
# The cost table of `make bench`: for each steady scenario the wall time,
# heap allocations, native calls and files written per tick, and under
# callgrind the plug-in's own instructions per tick against the replay of
# the same calls through a null host; then start-up CPU time and the size
# of Brindlemoor.asi.
#   scripts/tick-cost.sh <bm_tick_cost> [Brindlemoor.asi]
set -euo pipefail

binary=$1
asi=${2:-}
out=$(dirname "$binary")/callgrind
mkdir -p "$out"
rm -f "$out"/cost.out*

native=$("$binary")

have_callgrind=0
if command -v valgrind >/dev/null 2>&1; then
  have_callgrind=1
  costs=$(valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/cost.out" \
            "$binary" --callgrind 2>"$out/valgrind.log") || {
    cat "$out/valgrind.log" >&2; echo "tick-cost: the callgrind run failed" >&2; exit 1; }
fi

# Total and null-host self cost (instructions) of the dump triggered as $1.
dump_figures() {
  local file
  file=$(grep -l "^desc: Trigger: Client Request: $1\$" "$out"/cost.out.* | head -n 1)
  awk '
    /^fn=/ {
      spec = substr($0, 4)
      if (match(spec, /^\([0-9]+\)/)) {
        id = substr(spec, 1, RLENGTH); rest = substr(spec, RLENGTH + 2)
        if (rest != "") names[id] = rest
        current = names[id]
      } else current = spec
      next
    }
    /^calls=/ { skip = 1; next }
    /^[0-9+*-]/ {
      if (skip) { skip = 0; next }
      if (current ~ /^null(NativeInit|NativePush64|NativeCall)$/) host += $2
      next
    }
    /^totals:/ { total = $2 }
    END { printf "%d %d\n", total, host }
  ' "$file"
}

printf '\n%-14s %12s %12s %12s %8s %14s %14s %7s\n' \
  scenario "ns/tick" "allocs/tick" "natives/tick" "writes" "plug-in Ir" "replay Ir" ratio
while read -r _ name _ ticks _ ns _ allocs _ natives _ writes; do
  plugin="-"; floor="-"; ratio="-"
  if [ "$have_callgrind" = 1 ]; then
    read -r cticks calls host_calls cal_calls < <(echo "$costs" |
      awk -v n="$name" '$1 == "cost" && $2 == n { print $4, $6, $8, $10 }')
    read -r plugin_total _ < <(dump_figures "$name/plugin")
    read -r replay_total null_host < <(dump_figures "$name/replay")
    read -r cal_total _ < <(dump_figures "$name/calibration")
    read -r plugin floor ratio < <(awk -v p="$plugin_total" -v h="$host_calls" -v c="$cal_total" \
      -v k="$cal_calls" -v r="$replay_total" -v nh="$null_host" -v t="$cticks" 'BEGIN {
        own = p - h * (c / k); plug = (own + nh) / t; fl = r / t
        printf "%.0f %.0f %.2f\n", plug, fl, (fl > 0 ? plug / fl : 0) }')
  fi
  printf '%-14s %12s %12s %12s %8s %14s %14s %7s\n' \
    "$name" "$ns" "$allocs" "$natives" "$writes" "$plugin" "$floor" "$ratio"
done < <(echo "$native" | grep '^scenario ')

if echo "$native" | grep -q 'FAILED'; then
  echo "$native" | grep FAILED >&2
  exit 1
fi

echo
echo "$native" | awk '$1 == "startup" { printf "start-up (attach, 500 ms wait, start-up, first tick), CPU: %s ms (%s)\n", $5, $3 }'
if [ -n "$asi" ] && [ -f "$asi" ]; then
  size=$(stat -c %s "$asi")
  awk -v s="$size" 'BEGIN { printf "Brindlemoor.asi: %d bytes (%.2f MiB)\n", s, s / 1048576 }'
else
  echo "Brindlemoor.asi: not built (needs g++-mingw-w64-x86-64)"
fi
[ "$have_callgrind" = 1 ] || echo "instructions: valgrind is not installed (apt-get install valgrind)"
echo "Ir: instructions per tick under callgrind; plug-in: its own (host left out) plus the null host's share"
echo "for the same calls; replay: the same calls through the null host; ratio: plug-in / replay"
