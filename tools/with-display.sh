#!/usr/bin/env bash
# Runs a command with an X display: the current one, or a private Xvfb that is stopped afterwards.
# JUCE looks up window-manager atoms when it opens a window; a bare Xvfb has none, so they are
# created up front (-noreset keeps them alive between clients).
#
# WITH_DISPLAY_XFT_DPI=192 always starts a private display whose resources say that Xft.dpi (as
# `xrdb` would load it), WITH_DISPLAY_PRIVATE=1 one that says none, and
# WITH_DISPLAY_SCREEN=3840x2160x24 sets its screen.
set -euo pipefail

if [ -n "${DISPLAY:-}" ] && [ -z "${WITH_DISPLAY_XFT_DPI:-}" ] && [ -z "${WITH_DISPLAY_PRIVATE:-}" ]; then
    exec "$@"
fi

# Each candidate display is tried by starting Xvfb on it: the server takes the display's lock
# itself, and reports its number on -displayfd only once it accepts clients, so two scripts that
# start at the same moment never share a display (the one that loses the lock moves on). Numbers
# start at 90, away from the :0 that X clients fall back to when DISPLAY is unset.
fifo_dir=$(mktemp -d)
mkfifo "$fifo_dir/displayfd"
xvfb_pid=""
trap '[ -n "$xvfb_pid" ] && kill $xvfb_pid 2>/dev/null; rm -rf "$fifo_dir"' EXIT

number=""
for n in $(seq 90 190); do
    [ -e "/tmp/.X${n}-lock" ] && continue
    Xvfb ":$n" -displayfd 3 -screen 0 "${WITH_DISPLAY_SCREEN:-1920x1080x24}" -nolisten tcp -noreset \
        3>"$fifo_dir/displayfd" >/dev/null 2>&1 &
    xvfb_pid=$!
    number=""
    read -r -t 30 number <"$fifo_dir/displayfd" || true
    [ "$number" = "$n" ] && break
    kill $xvfb_pid 2>/dev/null || true
    xvfb_pid=""
    number=""
done

if [ -z "$number" ]; then
    echo "with-display: no X display could be started" >&2
    exit 1
fi
export DISPLAY=":$number"

for atom in WM_PROTOCOLS WM_DELETE_WINDOW WM_STATE WM_TAKE_FOCUS _NET_WM_NAME _NET_WM_STATE \
    _NET_WM_STATE_HIDDEN _NET_WM_STATE_FULLSCREEN _NET_WM_PID _NET_WM_PING _NET_WM_WINDOW_TYPE \
    _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_WINDOW_TYPE_DIALOG _NET_WM_WINDOW_TYPE_COMBO \
    _NET_WM_WINDOW_TYPE_POPUP_MENU _NET_WM_WINDOW_TYPE_TOOLTIP _NET_WM_ICON _NET_WM_USER_TIME \
    _NET_FRAME_EXTENTS _NET_ACTIVE_WINDOW _NET_SUPPORTED _MOTIF_WM_HINTS XdndAware UTF8_STRING; do
    xprop -root -f "$atom" 32a -set "$atom" "$atom" >/dev/null 2>&1 || true
done

if [ -n "${WITH_DISPLAY_XFT_DPI:-}" ]; then
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t%s\n' "$WITH_DISPLAY_XFT_DPI")"
fi

"$@"
