#!/usr/bin/env bash
# Starts roomserver on a free loopback port, runs a host and a guest client against it and
# checks that the guest's ping was answered and that the server stops cleanly on SIGTERM.
# Usage: run_room_service.sh ROOMSERVER NET_TEST_CLIENT
set -euo pipefail
server=$1
client=$2
dir=$(mktemp -d)
trap 'kill $server_pid 2>/dev/null || true; rm -rf "$dir"' EXIT

"$server" --port 0 --bind 127.0.0.1 --log-level info >"$dir/server.out" 2>"$dir/server.err" &
server_pid=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/^roomserver listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$dir/server.out")
  [[ -n "$port" ]] && break
  sleep 0.05
done
[[ -n "$port" ]] || { echo "roomserver did not start"; cat "$dir/server.err"; exit 1; }

timeout 20 "$client" "$port" alice host >"$dir/host.out" 2>&1 &
host_pid=$!
timeout 20 "$client" "$port" bob guest >"$dir/guest.out" 2>&1 &
guest_pid=$!
status=0
wait $guest_pid || status=1
wait $host_pid || status=1
cat "$dir/host.out" "$dir/guest.out"
grep -q "bob got SyncPong from actor 1" "$dir/guest.out" || status=1
grep -q "alice got SyncPing from actor 2" "$dir/host.out" || status=1

kill -TERM $server_pid
wait $server_pid || { echo "roomserver exited with $?"; status=1; }
cat "$dir/server.err"
grep -q "shut down" "$dir/server.err" || status=1
exit $status
