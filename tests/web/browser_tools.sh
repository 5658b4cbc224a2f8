#!/usr/bin/env bash
# Installs the page checker axe-core at the version package-lock.json pins into this build's folder.
# A registry out of reach (no network, a proxy whose certificate the machine does not trust) is no
# fault of the site: the step then ends as skipped (77) and the browser test runs without the
# accessibility check, saying so. Any other failure of npm is a failure.
set -u
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if npm ci --no-audit --no-fund --ignore-scripts --prefix "$1" > "$log" 2>&1; then
    cat "$log"
    exit 0
fi
cat "$log"
if grep -q -E 'ENOTFOUND|EAI_AGAIN|ECONNREFUSED|ECONNRESET|ETIMEDOUT|ENETUNREACH|CERT|certificate' "$log"; then
    echo "browser_tools.sh: the npm registry cannot be reached from here: axe-core is not installed" >&2
    exit 77
fi
exit 1
