#!/usr/bin/env bash
# Sets up, builds and starts the client against the local service with the sample content:
# seeds the sample once when the service has no store, starts ovservice on a free loopback port,
# points the client's profile at it, runs the client, and stops the service (by its pid) when the
# client ends. Arguments are passed to the client.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD_DIR="${ORVANE_BUILD_DIR:-build/release}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_TESTS=OFF -DORVANE_BENCH=OFF
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target orvane ovservice bookdesigns

DATA_HOME="${XDG_DATA_HOME:-$HOME/.local/share}"
SERVICE_ROOT="${ORVANE_SERVICE_ROOT:-$DATA_HOME/orvane-service}"
CLIENT_HOME="${ORVANE_HOME:-$DATA_HOME/orvane}"
# The client's home and profile hold the password's digest and the store: the user's alone.
(umask 077 && mkdir -p "$SERVICE_ROOT" "$CLIENT_HOME")

if [ ! -d "$SERVICE_ROOT/store" ]; then
    "$BUILD_DIR/programs/ovservice" seed --content content/sample --root "$SERVICE_ROOT"
fi

PORT_FILE="$SERVICE_ROOT/port.txt"
rm -f "$PORT_FILE"
"$BUILD_DIR/programs/ovservice" serve --root "$SERVICE_ROOT" --port 0 --port-file "$PORT_FILE" &
SERVICE_PID=$!
trap 'kill "$SERVICE_PID" 2>/dev/null || true; wait "$SERVICE_PID" 2>/dev/null || true' EXIT

for _ in $(seq 1 300); do
    [ -s "$PORT_FILE" ] && break
    kill -0 "$SERVICE_PID" 2>/dev/null || { echo "run.sh: the local service did not start" >&2; exit 1; }
    sleep 0.1
done
[ -s "$PORT_FILE" ] || { echo "run.sh: the local service gave no port" >&2; exit 1; }
PORT="$(tr -d '[:space:]' < "$PORT_FILE")"

# Sets KEY=VALUE in [SECTION] of an ini file; with "keep", an existing value stays.
set_profile() {
    local file="$1" section="$2" key="$3" value="$4" mode="${5:-replace}"
    (umask 077 && touch "$file")
    awk -v section="$section" -v key="$key" -v value="$value" -v mode="$mode" '
        BEGIN { lower_key = tolower(key); in_section = 0; done = 0; seen = 0 }
        /^\[.*\][ \t\r]*$/ {
            if (in_section && !done) { print key "=" value; done = 1 }
            name = $0; sub(/^\[/, "", name); sub(/\][ \t\r]*$/, "", name)
            in_section = tolower(name) == tolower(section)
            if (in_section) seen = 1
            print; next
        }
        in_section && !done {
            split($0, parts, "=")
            k = parts[1]; gsub(/[ \t]+$/, "", k)
            if (tolower(k) == lower_key) {
                if (mode == "keep") print; else print key "=" value
                done = 1; next
            }
        }
        { print }
        END {
            if (!done) {
                if (!seen) print "[" section "]"
                print key "=" value
            }
        }' "$file" > "$file.new"
    chmod 600 "$file.new"
    mv "$file.new" "$file"
}

PROFILE="$CLIENT_HOME/orvane.ini"
set_profile "$PROFILE" COMM Transport tcp keep
set_profile "$PROFILE" COMM ServiceHost 127.0.0.1
set_profile "$PROFILE" COMM ServicePort "$PORT"
set_profile "$PROFILE" Security USER demo keep

echo "run.sh: the local service listens on 127.0.0.1:$PORT (log: $SERVICE_ROOT/service.log)"
ORVANE_HOME="$CLIENT_HOME" "$BUILD_DIR/programs/orvane" "$@"
