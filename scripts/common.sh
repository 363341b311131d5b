# Shared by the set-up scripts: installs the Debian packages the build and the tests need,
# only those that are missing, and builds the program folder in build/ (or $BUILD_DIR).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

# Build: compiler, CMake and Ninja, Qt 6 widgets, libcurl, ISA-L (inflating compressed
# logs), libmaxminddb (the country database), CLI11 (quorvane-cli's command line,
# header-only), the help compiler (chmcmd), Qt's translation tools (lupdate, lrelease) and
# Qt's own texts in German and French (its buttons and file dialog in the desktop program).
BUILD_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-qpa-plugins libgl-dev
    qt6-tools-dev qt6-l10n-tools qt6-translations-l10n libcurl4-openssl-dev libisal-dev
    libmaxminddb-dev libcli11-dev fp-utils)
# Tests and benchmarks: GoogleTest, Google Benchmark, the real servers the download tests
# talk to on 127.0.0.1, the browser that loads the built report, the checkers of the
# desktop entry and the AppStream metadata, bash's completion and the package tools that
# the installed layout and the Debian package are tested with, and GNU parallel, which runs
# the README's recipe for partial results.
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev python3 python3-pyftpdlib chromium
    desktop-file-utils appstream bash-completion dpkg-dev file parallel)
# The Debian package (scripts/package.sh): dpkg-shlibdeps, which CPack runs on the
# programs with file, and lintian.
PACKAGE_PACKAGES=(dpkg-dev file lintian)

install_missing() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

configure_and_build() {
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja "$@"
    cmake --build "$BUILD_DIR"
}
