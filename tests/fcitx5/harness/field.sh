#!/bin/sh
# Starts a receiving field in the test desktop the environment names (WAYLAND_DISPLAY for
# sway, else DISPLAY), reaching fcitx5 by the path KIND asks for:
#   gtk3             GTK3 through the fcitx IM module (D-Bus), on X11 or Wayland
#   gtk3-xim         GTK3 through XIM (X11 only)
#   gtk3-text-input  GTK3 native Wayland, text-input-v3 (Wayland only)
#   qt5              Qt5 through the fcitx IM module (D-Bus), on X11 or Wayland
#   xterm            xterm through XIM, on X11 or on Wayland's Xwayland (DISPLAY)
# The field reports on standard output (field_protocol.py). GTK and Qt run on Debian's
# python3: the one first on PATH may have no gi or PyQt5.
here=$(dirname "$0")
export NO_AT_BRIDGE=1
unset GTK_IM_MODULE QT_IM_MODULE XMODIFIERS
if [ "$1" = xterm ]; then
  # An X client, also on a Wayland desktop (through Xwayland).
  unset WAYLAND_DISPLAY
  export XMODIFIERS=@im=fcitx
  exec /usr/bin/python3 "$here/xterm_field.py"
fi
if [ -n "$WAYLAND_DISPLAY" ]; then
  export GDK_BACKEND=wayland QT_QPA_PLATFORM=wayland
  unset DISPLAY
  platform=wayland
else
  export GDK_BACKEND=x11 QT_QPA_PLATFORM=xcb
  platform=x11
fi
case "$1-$platform" in
  gtk3-x11 | gtk3-wayland) export GTK_IM_MODULE=fcitx; program=gtk3_field.py ;;
  gtk3-xim-x11) export GTK_IM_MODULE=xim XMODIFIERS=@im=fcitx; program=gtk3_field.py ;;
  gtk3-text-input-wayland) export GTK_IM_MODULE=wayland; program=gtk3_field.py ;;
  qt5-x11 | qt5-wayland) export QT_IM_MODULE=fcitx; program=qt5_field.py ;;
  *) echo "field.sh: no field '$1' on $platform (gtk3, gtk3-xim, gtk3-text-input, qt5, xterm)" >&2
     exit 2 ;;
esac
exec /usr/bin/python3 "$here/$program"
