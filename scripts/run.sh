#!/usr/bin/env bash
# Starts the local mail service with its demo mailboxes and opens Quorvel Mail on
# it. Without a display, the browser build is served by the service instead and
# its address is printed.
set -euo pipefail

service_bin=$1 host_bin=$2 listen=$3 data_dir=$4 demo_password=$5
root=$(cd "$(dirname "$0")/.." && pwd)

mkdir -p "$data_dir"
# Its own start-up line says it listens; an answer on the address alone could
# come from another program that holds the port.
started=$(mktemp)
"$service_bin" --listen "$listen" --data "$data_dir" --seed-demo \
  --demo-password "$demo_password" --web-root "$root/ui/dist" > >(tee "$started") &
service_pid=$!
trap 'kill $service_pid 2>/dev/null || true; wait $service_pid 2>/dev/null || true; rm -f "$started"' EXIT INT TERM

for _ in $(seq 1 600); do
  grep -q "listening on" "$started" && break
  kill -0 $service_pid 2>/dev/null || {
    echo "The local mail service did not start on $listen (see the line above)." >&2
    echo "When that address is taken, pick another one: make run SERVICE_LISTEN=127.0.0.1:7011" >&2
    exit 1
  }
  sleep 0.1
done

cat <<MSG

  Quorvel Mail is running on the local mail service (http://$listen).
  Sign in with the demo mailbox:
      Email:    demo@quorvel.test        (a second one: demo2@quorvel.test)
      Password: $demo_password

MSG

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "  Opening the desktop app…  (close its window to stop)"
  "$host_bin" --service "http://$listen"
else
  echo "  No display found: open http://$listen/ in a browser.  (Ctrl+C stops the service)"
  wait $service_pid
fi
