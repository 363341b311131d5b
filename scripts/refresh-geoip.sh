#!/usr/bin/env bash
# Replaces the shipped country database (resources/geoip/) with the newest one of the npm
# package, and its licence text, and writes the package's version and today's date into
# resources/geoip/README.md. Run by a maintainer, never by the build; needs npm and
# mmdblookup (Debian mmdb-bin).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TARGET="$ROOT/resources/geoip"
PACKAGE=@ip-location-db/geo-whois-asn-country-mmdb
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
(cd "$WORK" && npm pack --silent "$PACKAGE" >/dev/null)
tar -xzf "$WORK"/*.tgz -C "$WORK"
VERSION="$(sed -n 's/^ *"version": *"\([^"]*\)".*/\1/p' "$WORK/package/package.json")"
EPOCH="$(mmdblookup --file "$WORK/package/geo-whois-asn-country.mmdb" --verbose --ip 0.0.0.0 |
    sed -n 's/^ *Build epoch: *\([0-9]*\) (\(.*\))$/\1 \2/p' || true)"
[ -s "$WORK/package/geo-whois-asn-country.mmdb" ] || { echo "No database in $PACKAGE" >&2; exit 1; }
cp "$WORK/package/geo-whois-asn-country.mmdb" "$TARGET/"
cp "$WORK/package/NRO_LICENSE" "$TARGET/"
sed -i -e "s/^| package | .*/| package | \`$PACKAGE\` $VERSION |/" \
    -e "s/^| taken | .*/| taken | $(date -u +%Y-%m-%d), by \`scripts\/refresh-geoip.sh\` |/" \
    "$TARGET/README.md"
if [ -n "$EPOCH" ]; then
    read -r SECONDS_SINCE WHEN <<<"$EPOCH"
    sed -i "s/^| built | .*/| built | $WHEN (the file's build epoch, $SECONDS_SINCE) |/" "$TARGET/README.md"
fi
echo "resources/geoip: $PACKAGE $VERSION"
