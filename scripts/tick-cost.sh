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

# Figures of the dump triggered as $1: its total, the self cost of the
# null host's functions, and that of the sim's (the edges of host calls that
# the collection toggles still catch), in instructions.
dump_figures() {
  local file
  file=$(grep -l "^desc: Trigger: Client Request: $1\$" "$out"/cost.out.* | head -n 1)
  awk '
    function name_of(field,    id, rest) {
      if (match(field, /^\([0-9]+\)/)) {
        id = substr(field, 1, RLENGTH); rest = substr(field, RLENGTH + 2)
        if (rest != "") names[id] = rest
        return names[id]
      }
      return field
    }
    /^fn=/ { current = name_of(substr($0, 4)); next }
    /^cfn=/ { name_of(substr($0, 5)); next }
    /^calls=/ { skip = 1; next }
    /^[0-9+*-]/ {
      if (skip) { skip = 0; next }
      if (current ~ /^null(NativeInit|NativePush64|NativeCall)$/) host += $2
      if (current ~ /^sim::/ || current ~ /^sim[A-Z]/) sim += $2
      next
    }
    /^totals:/ { total = $2 }
    END { printf "%d %d %d\n", total, host, sim }
  ' "$file"
}

printf '\n%-15s %9s %13s %13s %12s %-22s %11s %10s %6s\n' \
  scenario "ns/tick" "allocs/steady" "natives/tick" "plug-in Ir" "files written (ticks)" \
  "replay Ir" "allocs/ev" ratio
while read -r _ name _ ticks _ ns _ allocs _ natives _ writes _ event_ticks _ event_allocs; do
  plugin="-"; floor="-"; ratio="-"
  if [ "$have_callgrind" = 1 ]; then
    read -r cticks < <(echo "$costs" | awk -v n="$name" '$1 == "cost" && $2 == n { print $4 }')
    read -r plugin_total _ plugin_sim < <(dump_figures "$name/plugin")
    read -r replay_total null_host _ < <(dump_figures "$name/replay")
    read -r plugin floor ratio < <(awk -v p="$plugin_total" -v s="$plugin_sim" \
      -v r="$replay_total" -v nh="$null_host" -v t="$cticks" 'BEGIN {
        plug = (p - s + nh) / t; fl = r / t
        printf "%.0f %.0f %.2f\n", plug, fl, (fl > 0 ? plug / fl : 0) }')
  fi
  printf '%-15s %9s %13s %13s %12s %-22s %11s %10s %6s\n' \
    "$name" "$ns" "$allocs" "$natives" "$plugin" "$writes ($event_ticks)" "$floor" \
    "$event_allocs" "$ratio"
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
cat <<'NOTE'
ns/tick: wall time of a tick, the sim's natives included; allocs/steady: the plug-in's heap
allocations per tick that wrote nothing; files written (ticks): what the run wrote and in how
many ticks (allocs/ev: allocations in each of those); Ir: instructions per tick under callgrind,
plug-in = its own (the host left out) plus the null host's share for the same calls, replay = the
same calls through a null host that only hands back the recorded results; ratio = plug-in / replay
NOTE
