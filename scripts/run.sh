#!/usr/bin/env bash
# Installs what is missing, builds Quorvane in build/ and starts it.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# Qt would stop with advice to reinstall; a program with windows needs a desktop session.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "quorvane needs a desktop session: no display found (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
    echo "Start it from a desktop, or use quorvane-cli in a terminal." >&2
    exit 1
fi
install_missing "${BUILD_PACKAGES[@]}"
configure_and_build -DQUORVANE_TESTS=OFF -DQUORVANE_BENCH=OFF
exec "$BUILD_DIR/quorvane" "$@"
