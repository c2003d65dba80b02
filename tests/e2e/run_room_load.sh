#!/usr/bin/env bash
# A short roomload run over three load processes against a roomserver process: every room
# plays, every call of the three arrives in order, the events arrive too (past ENet's first
# throttle period of 5 s, where a server that took held acknowledgements for congestion
# would drop them), and the tally of each process is counted.
# Usage: run_room_load.sh ROOMSERVER ROOMLOAD
set -euo pipefail
server=$1
load=$2
dir=$(mktemp -d)
trap 'kill $server_pid 2>/dev/null || true; rm -rf "$dir"' EXIT

source "$(dirname "$0")/start_roomserver.sh"
start_roomserver "$dir" "$server" --shards 2 --max-users 200 --max-per-address 200

status=0
timeout 60 "$load" --port "$port" --rooms 40 --processes 3 --threads 2 --seconds 7 --server-pid $server_pid \
  >"$dir/load.out" 2>&1 || status=1
cat "$dir/load.out"
grep -q "^rooms 40 asked (0 late), 40 playing, 0 rooms refused as full; .* 3 load process(es)$" "$dir/load.out" || status=1
# 80 clients at 50 calls a second for 7 s: well over 1000 even on a loaded machine.
grep -Eq "^calls sent [0-9]{4,}, received ([0-9]+) \(100\.000%\), out of order 0$" "$dir/load.out" || status=1
# Events are unreliable: on loopback all but a few of them arrive.
read -r events_sent events_received < <(sed -n 's/^events sent \([0-9]*\), received \([0-9]*\)$/\1 \2/p' "$dir/load.out")
((events_sent > 0 && events_received * 100 >= events_sent * 99)) || status=1
grep -q "^server CPU " "$dir/load.out" || status=1
kill -TERM $server_pid
wait $server_pid || status=1
exit $status
