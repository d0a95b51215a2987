#!/usr/bin/env bash
# libcurl, libavfilter and libpulse (with the hundred-odd libraries they bring)
# are loaded when first used, not with the program: linked, they double the
# start-up's time and idle memory. A build change that links them again fails
# here.
# Usage: loaded-on-first-use.sh TONARA-EXECUTABLE
set -euo pipefail
needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
echo "$needed"
for library in libcurl libavfilter libavcodec libavformat libavutil libpulse; do
  if grep -q "^$library\." <<<"$needed"; then
    echo "FAILED: tonara links $library; it is to be loaded when first used" >&2
    exit 1
  fi
done
# The one-window socket is the platform's own local socket: Qt Network would
# bring Kerberos and proxy libraries to every start for it.
if grep -q "^libQt6Network\." <<<"$needed"; then
  echo "FAILED: tonara links Qt Network" >&2
  exit 1
fi
