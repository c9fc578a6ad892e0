#!/usr/bin/env bash
# The README's run command followed word for word on a fresh clone of this tree's last commit, on a
# virtual X display: the program comes up with its login dialog, the sample member's password is
# typed into it as a user types it, the service takes the sample member's login, and the service's
# message of the day is closed with Return, its default button. Then the program's picture of its
# main window, idle with the session up and the service's channels in the channel changer, is
# written to $1 (default: readme-run.png here). Fails when any step does not come within its time.
set -euo pipefail

SOURCE="$(cd "$(dirname "$0")/../.." && pwd)"
PICTURE="$(realpath -m "${1:-readme-run.png}")"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/orvane-readme-XXXXXX")"
cleanup() {
    if [ -n "${CLIENT_PID:-}" ]; then kill "$CLIENT_PID" 2>/dev/null || true; fi
    if [ -n "${RUN_PID:-}" ]; then wait "$RUN_PID" 2>/dev/null || true; fi
    if [ -n "${XVFB_PID:-}" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
    echo "readme_run: $*" >&2
    [ -f "$WORK/run.log" ] && tail -n 40 "$WORK/run.log" >&2
    exit 1
}
# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    local seconds="$1"
    shift
    for _ in $(seq 1 "$((seconds * 5))"); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.2
    done
    return 1
}

git clone --quiet --no-local "$SOURCE" "$WORK/clone"
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/data"
# The command's own build, through the compiler cache when this machine has one (CMake takes the
# launcher from the environment; the command's words stay as the README gives them).
if command -v ccache >/dev/null; then
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
mkdir -p "$HOME"
# The client writes its picture once it is idle with no box up, and again when it has been taken
# away.
export ORVANE_SNAPSHOT="$WORK/idle.png"

# A display of its own.
for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    wait_for 10 xdotool getdisplaygeometry && break
    kill "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
done
[ -n "${XVFB_PID:-}" ] || fail "no virtual display"
unset QT_QPA_PLATFORM

# The README's command, word for word.
cd "$WORK/clone"
bash scripts/run.sh >"$WORK/run.log" 2>&1 &
RUN_PID=$!

# xdotool takes a window that meets any one of its conditions unless told --all: a search by the
# client's pid and a title without --all answers every window of the client.
client_windows() { xdotool search --onlyvisible --pid "$CLIENT_PID" 2>/dev/null; }
titled() { xdotool search --all --onlyvisible --pid "$CLIENT_PID" --name "^$1\$" 2>/dev/null | head -n 1; }
notice_is_up() { [ -n "$(titled "Server Notification")" ]; }
notice_is_gone() { ! notice_is_up; }

# The build comes first; then the main window and, over it, the login dialog (untitled, the newer).
wait_for 1500 pgrep -P "$RUN_PID" -x orvane || fail "the client did not start"
CLIENT_PID="$(pgrep -P "$RUN_PID" -x orvane)"
wait_for 120 bash -c "[ \"\$(xdotool search --onlyvisible --pid $CLIENT_PID 2>/dev/null | wc -l)\" -ge 2 ]" \
    || fail "no login dialog came up"
LOGIN="$(client_windows | tail -n 1)"
xdotool windowfocus --sync "$LOGIN"
xdotool type --delay 50 "orvane"
xdotool key Return
# The service's message of the day comes in its own box once the session is up; Return closes it.
wait_for 60 grep -q "WELCOME 0 member demo" "$XDG_DATA_HOME/orvane-service/service.log" || fail "no login"
wait_for 60 notice_is_up || fail "no message of the day"
xdotool windowfocus --sync "$(titled "Server Notification")"
xdotool key Return
wait_for 10 notice_is_gone || fail "the message of the day's box did not close at Return"
# The picture of the first idle moment came before the session; taken away, the next one shows
# the main window as the logged-in member sees it.
rm -f "$ORVANE_SNAPSHOT"
wait_for 60 test -s "$ORVANE_SNAPSHOT" || fail "the program did not come back to its idle main window"
cp "$ORVANE_SNAPSHOT" "$PICTURE"
echo "readme_run: the service took the login of demo, its message of the day was closed;" \
    "the logged-in main window's picture is in $PICTURE"
