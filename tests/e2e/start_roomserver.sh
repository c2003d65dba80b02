# Sourced by the end-to-end scripts and scripts/bench: start_roomserver DIR COMMAND... starts
# the server COMMAND names (the roomserver binary and its options, perhaps behind a launcher
# such as setsid that execs it) on a free loopback port, with its output in DIR/server.out and
# DIR/server.err, and sets server_pid and port.
start_roomserver() {
  local dir=$1
  shift
  "$@" --port 0 --bind 127.0.0.1 >"$dir/server.out" 2>"$dir/server.err" &
  server_pid=$!
  port=""
  for _ in $(seq 100); do
    port=$(sed -n 's/^roomserver listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$dir/server.out")
    [[ -n "$port" ]] && break
    sleep 0.05
  done
  [[ -n "$port" ]] || { echo "roomserver did not start"; cat "$dir/server.err"; exit 1; }
}
