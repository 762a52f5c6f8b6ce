#!/usr/bin/env bash
# The cost table of `make bench`: for each steady scenario the native calls
# per tick and, under callgrind, the plug-in's own instructions per tick,
# each beside its budget; heap allocations, files written and wall time per
# tick; the allocations of each kind of event tick; then start-up CPU time
# and the size of Brindlemoor.asi; start-up with a settings file of 100,000
# unknown names, in the sim and, with the runner and Wine, of the shipped
# DLL. Fails when a figure passes its budget.
#   scripts/tick-cost.sh <bm_tick_cost> [Brindlemoor.asi] [brindlemoor_runner.exe]
set -euo pipefail

binary=$1
asi=${2:-}
runner=${3:-}
out=$(dirname "$binary")/callgrind
mkdir -p "$out"
rm -f "$out"/cost.out*

status=0
native=$("$binary") || status=1

have_callgrind=0
if command -v valgrind >/dev/null 2>&1; then
  have_callgrind=1
  costs=$(valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/cost.out" \
            "$binary" --callgrind 2>"$out/valgrind.log") || {
    cat "$out/valgrind.log" >&2; echo "tick-cost: the callgrind run failed" >&2; exit 1; }
fi

# The value after `key` on a line of the form "word name key value ...".
field() {
  awk -v k="$1" '{ for (i = 1; i < NF; ++i) if ($i == k) { print $(i + 1); exit } }'
}

# The plug-in's own instructions in the dump triggered as $1: the dump's
# total less the self cost of the sim's functions (the edges of host calls
# that the collection toggles still catch).
plugin_ir() {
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
      if (current ~ /^sim::/ || current ~ /^sim[A-Z]/) sim += $2
      next
    }
    /^totals:/ { total = $2 }
    END { printf "%d\n", total - sim }
  ' "$file"
}

over=""
# Instructions per tick of each scenario, first, so that a recorded
# scenario's budget can be twice that of the scenario it records.
declare -A ir
if [ "$have_callgrind" = 1 ]; then
  while read -r name ticks; do
    ir[$name]=$(awk -v p="$(plugin_ir "$name/plugin")" -v t="$ticks" 'BEGIN { printf "%.0f", p / t }')
  done < <(echo "$costs" | awk '$1 == "cost" { print $2, $4 }')
fi
printf '\n%-24s %-18s %-18s %13s %-28s %10s %9s\n' scenario "natives/tick (max)" \
  "plug-in Ir (max)" "allocs/steady" "files written (ticks)" "allocs/ev" "ns/tick"
while read -r line; do
  name=$(echo "$line" | awk '{ print $2 }')
  natives=$(echo "$line" | field natives_per_tick)
  natives_budget=$(echo "$line" | field natives_budget)
  plugin="-"
  ir_budget=$(echo "$line" | field plugin_ir_budget)
  recording_of=$(echo "$costs" | awk -v n="$name" '$1 == "cost" && $2 == n { for (i = 1; i < NF; ++i) if ($i == "recording_of") print $(i + 1) }')
  factor=$(echo "$costs" | awk -v n="$name" '$1 == "cost" && $2 == n { for (i = 1; i < NF; ++i) if ($i == "factor") print $(i + 1) }')
  if [ "$have_callgrind" = 1 ]; then
    plugin=${ir[$name]}
    if [ -n "$recording_of" ] && [ "$recording_of" != "-" ]; then
      ir_budget=$((factor * ${ir[$recording_of]}))
    fi
    if [ "$plugin" -gt "$ir_budget" ]; then
      over="$over $name"
    fi
  fi
  printf '%-24s %-18s %-18s %13s %-28s %10s %9s\n' "$name" "$natives ($natives_budget)" \
    "$plugin ($ir_budget)" "$(echo "$line" | field allocs_per_steady_tick)" \
    "$(echo "$line" | field files_written | sed 's/Brindlemoor-[0-9-]*[.]replay/<recording>.replay/') ($(echo "$line" | field event_ticks))" \
    "$(echo "$line" | field allocs_per_event_tick)" "$(echo "$line" | field wall_ns_per_tick)"
done < <(echo "$native" | grep '^scenario ' | grep -v FAILED)

echo "$native" | awk '$1 == "recording" { printf "\nrecording (%s, the session of %s recorded): %s bytes written per second (max %s)\n", $2, $4, $6, $8 }'

printf '\n%-16s %15s %22s\n' "event tick" "allocs in tick" "allocs in 60 after"
echo "$native" | awk '$1 == "event" && $3 != "FAILED:" { printf "%-16s %15s %22s\n", $2, $4, $6 }'

if echo "$native" | grep -q 'FAILED'; then
  echo "$native" | grep FAILED >&2
  status=1
fi
if [ -n "$over" ]; then
  echo "tick-cost: plug-in instructions per tick over the budget in:$over" >&2
  status=1
fi

echo
echo "$native" | awk '$1 == "startup" { printf "start-up (attach, 500 ms wait, start-up, first tick), CPU: %s ms (%s)\n", $5, $3 }'
echo "$native" | awk '$1 == "startup_unknown_settings" { printf "start-up with %s unknown settings, CPU: %s ms, %s log lines\n", $3, $5, $7 }'
# The shipped DLL under Wine, the frame that runs start-up with the same
# file: at most a second (a stall the player would see).
wine_bin=$(command -v wine64 || command -v wine || true)
if [ -n "$runner" ] && [ -f "$runner" ] && [ -n "$wine_bin" ]; then
  build=$(cd "$(dirname "$runner")" && pwd)
  data=$(cd "$(dirname "$0")/../data/Brindlemoor" && pwd)
  flood=$(WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= \
    "$wine_bin" "$runner" --data "Z:$data" --unknown-settings 100000 --ticks 1 \
    --expect-notification "Brindlemoor: 100000 lines in Brindlemoor.ini could not be used, see Brindlemoor.log" \
    2>&1) || { echo "$flood" | tail -n 20 >&2; echo "tick-cost: the Wine start-up run failed" >&2; status=1; }
  wine_ms=$(echo "$flood" | awk '$1 == "start-up:" { print $2 }')
  if [ -n "$wine_ms" ]; then
    echo "start-up with 100000 unknown settings under Wine (the shipped DLL): $wine_ms ms of the frame (budget 1000)"
    if awk -v ms="$wine_ms" 'BEGIN { exit !(ms > 1000) }'; then
      echo "tick-cost: start-up under Wine took more than a second" >&2
      status=1
    fi
  fi
else
  echo "start-up under Wine: not measured (needs the runner and wine)"
fi
if [ -n "$asi" ] && [ -f "$asi" ]; then
  size=$(stat -c %s "$asi")
  awk -v s="$size" 'BEGIN { printf "Brindlemoor.asi: %d bytes (%.2f MiB)\n", s, s / 1048576 }'
else
  echo "Brindlemoor.asi: not built (needs g++-mingw-w64-x86-64)"
fi
[ "$have_callgrind" = 1 ] || echo "instructions: valgrind is not installed (apt-get install valgrind)"
cat <<'NOTE'
natives/tick: native calls per tick (its budget in brackets); plug-in Ir: the plug-in's own
instructions per tick under callgrind, every host function (the sim's natives) left out, a
recorded scenario's budget a multiple of the figure of the scenario it records;
allocs: heap allocations by the plug-in, counted at malloc, calloc and realloc, per steady tick
(one that wrote nothing), per tick that wrote (allocs/ev) and per kind of event; files written
(ticks): what the run wrote and in how many ticks; ns/tick: wall time, the sim's natives included
NOTE
exit $status
