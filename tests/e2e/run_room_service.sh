#!/usr/bin/env bash
# Starts roomserver on a free loopback port, runs a host and a guest client against it and
# checks that the guest's ping was answered and that the server stops cleanly on SIGTERM.
# Usage: run_room_service.sh ROOMSERVER NET_TEST_CLIENT
set -euo pipefail
server=$1
client=$2
dir=$(mktemp -d)
trap 'kill $server_pid 2>/dev/null || true; rm -rf "$dir"' EXIT

source "$(dirname "$0")/start_roomserver.sh"
start_roomserver "$dir" "$server" --log-level info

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
