#!/usr/bin/env bash
# Runs the demo server and the demo launcher (see scripts/demo). Mode: interactive | headless.
set -euo pipefail
mode=$1
cd "$(dirname "$0")/.."
log=build/demo-server.log
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

node demo/server.js "$QUILLMAR_DEMO_PORT" build/demo-cert/cert.pem build/demo-cert/key.pem demo >"$log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do grep -q ready "$log" && break; sleep 0.1; done

if [ "$mode" = headless ]; then
  # Xvfb has no GPU buffers to share: the engine's DMA-BUF renderer would draw nothing that an
  # X screenshot can see, so use its shared-memory path.
  export WEBKIT_DISABLE_DMABUF_RENDERER=1
  openbox >/dev/null 2>&1 &
  pids+=($!)
  sleep 0.5
fi

data=$(mktemp -d)
XDG_DATA_HOME=${XDG_DATA_HOME:-$data} build/demo/quillmar &
launcher=$!

if [ "$mode" = headless ]; then
  for _ in $(seq 300); do grep -q '^loaded' "$log" && break; sleep 0.1; done
  if ! grep -q '^loaded' "$log"; then echo "demo: the page did not load within 30 s" >&2; fi
  sleep 1
  import -window root build/demo.png
  echo "demo: screenshot saved to build/demo.png"
  wmctrl -c Quillmar
fi
set +e
wait "$launcher"
status=$?
set -e
rm -rf "$data"
echo "launcher exit status: $status"
