#!/usr/bin/env bash
# Installs what is missing, builds Quorvane in build/ and starts it.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing "${BUILD_PACKAGES[@]}"
configure_and_build -DQUORVANE_TESTS=OFF -DQUORVANE_BENCH=OFF
exec "$BUILD_DIR/quorvane" "$@"
