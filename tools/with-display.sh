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

for n in $(seq 90 140); do
    [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ] || { display=":$n"; break; }
done

Xvfb "$display" -screen 0 "${WITH_DISPLAY_SCREEN:-1920x1080x24}" -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT

export DISPLAY="$display"
for _ in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done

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
