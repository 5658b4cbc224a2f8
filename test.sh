#!/usr/bin/env bash
# Installs and builds as run.sh does, then runs every test. The Qt tests run on the offscreen
# platform. For the printing tests a print server of our own is started with a virtual PDF
# printer as its default printer; when it cannot start, those tests skip and the rest still run.
#
#   ./test.sh            (exits non-zero when any test fails)
set -euo pipefail

# shellcheck source=run.sh
. "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/run.sh"

cups_dir=""
cups_pid=""

# Starts cupsd directly (no init system needed) with its configuration, spool and socket in a
# folder of its own, so the machine's own print setup is neither needed nor touched. Jobs from
# the tests reach it through CUPS_SERVER; the PDF printer's output lands in ~/PDF.
start_print_server() {
    command -v cupsd >/dev/null 2>&1 && command -v lpadmin >/dev/null 2>&1 || return 1
    # The PDF backend runs only under a scheduler that runs as root.
    if [ "$(id -u)" -ne 0 ] && ! sudo -n true 2>/dev/null; then
        echo "test.sh: the print server needs root (or sudo without a password)" >&2
        return 1
    fi
    cups_dir=$(mktemp -d "${TMPDIR:-/tmp}/melodrion-cups.XXXXXX") || return 1
    chmod 755 "$cups_dir"
    mkdir -p "$cups_dir"/{etc,spool,tmp,cache,state,log}
    chmod 1777 "$cups_dir/tmp"     # the filters run as the unprivileged print user
    cat > "$cups_dir/cups-files.conf" <<CONF
ServerRoot $cups_dir/etc
RequestRoot $cups_dir/spool
TempDir $cups_dir/tmp
CacheDir $cups_dir/cache
StateDir $cups_dir/state
AccessLog $cups_dir/log/access_log
ErrorLog $cups_dir/log/error_log
PageLog $cups_dir/log/page_log
SystemGroup root
CONF
    cat > "$cups_dir/cupsd.conf" <<CONF
Listen $cups_dir/cups.sock
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    local cupsd=(cupsd)
    [ "$(id -u)" -eq 0 ] || cupsd=(sudo -n cupsd)
    "${cupsd[@]}" -f -c "$cups_dir/cupsd.conf" -s "$cups_dir/cups-files.conf" &
    cups_pid=$!
    export CUPS_SERVER=$cups_dir/cups.sock
    local i
    for i in $(seq 50); do
        lpstat -r >/dev/null 2>&1 && break
        kill -0 "$cups_pid" 2>/dev/null || return 1
        sleep 0.2
    done
    lpstat -r >/dev/null 2>&1 || return 1
    lpadmin -p PDF -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd -E 2>/dev/null || return 1
    lpadmin -d PDF || return 1
    export MELODRION_CUPS_PDF_DIR=$HOME/PDF
    mkdir -p "$MELODRION_CUPS_PDF_DIR"
    echo "Print server running: default printer PDF, output in $MELODRION_CUPS_PDF_DIR"
}

stop_print_server() {
    # Started through sudo, the scheduler is not ours to signal, so sudo ends it as well.
    if [ -n "$cups_pid" ]; then
        if [ "$(id -u)" -eq 0 ]; then kill "$cups_pid" 2>/dev/null; else sudo -n kill "$cups_pid" 2>/dev/null; fi || true
        wait "$cups_pid" 2>/dev/null || true
    fi
    cups_pid=""
    if [ -n "$cups_dir" ]; then
        if [ "$(id -u)" -eq 0 ]; then rm -rf "$cups_dir"; else sudo -n rm -rf "$cups_dir"; fi
    fi
    cups_dir=""
}

test_main() {
    install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    # CI builds with every warning an error.
    MELODRION_WERROR=ON build_melodrion

    trap stop_print_server EXIT
    if ! start_print_server; then
        echo "test.sh: no print server; the tests that print through one will skip" >&2
        stop_print_server
        unset CUPS_SERVER MELODRION_CUPS_PDF_DIR
    fi

    export QT_QPA_PLATFORM=offscreen
    ctest --test-dir "$MELODRION_BUILD" --output-on-failure -j "${JOBS:-$(nproc 2>/dev/null || echo 2)}"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    test_main "$@"
fi
