#!/usr/bin/env bash
# Installs what is missing, builds Quorvane without its tests in build-package/ (or
# $BUILD_DIR) and makes its Debian package there (CPack), then checks the package with
# lintian: an error fails the script, warnings are shown.
BUILD_DIR="${BUILD_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build-package}"
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
# Debian's build flags, hardening included (stack protector, fortified functions, full
# RELRO and immediate binding).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
configure_and_build -DQUORVANE_TESTS=OFF -DQUORVANE_BENCH=OFF -DQUORVANE_SANITIZE=OFF \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
(cd "$BUILD_DIR" && cpack -G DEB)
package="$(ls -t "$BUILD_DIR"/quorvane_*.deb | head -n 1)"
lintian --fail-on error "$package"
echo "Package: $package"
