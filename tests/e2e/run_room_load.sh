#!/usr/bin/env bash
# A short roomload run over three load processes against a roomserver process: every room
# plays, every call of the three arrives in order, and the tally of each process is counted.
# Usage: run_room_load.sh ROOMSERVER ROOMLOAD
set -euo pipefail
server=$1
load=$2
dir=$(mktemp -d)
trap 'kill $server_pid 2>/dev/null || true; rm -rf "$dir"' EXIT

source "$(dirname "$0")/start_roomserver.sh"
start_roomserver "$dir" "$server" --shards 2 --max-users 40 --max-per-address 40

status=0
timeout 60 "$load" --port "$port" --rooms 6 --processes 3 --threads 1 --seconds 2 --server-pid $server_pid \
  >"$dir/load.out" 2>&1 || status=1
cat "$dir/load.out"
grep -q "^rooms 6 asked (0 late), 6 playing, 0 rooms refused as full; .* 3 load process(es)$" "$dir/load.out" || status=1
# 12 clients at 50 calls a second for 2 s: well over 600 even on a loaded machine.
grep -Eq "^calls sent [0-9]{3,}, received ([0-9]+) \(100\.000%\), out of order 0$" "$dir/load.out" || status=1
grep -q "^server CPU " "$dir/load.out" || status=1
kill -TERM $server_pid
wait $server_pid || status=1
exit $status
