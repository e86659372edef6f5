#!/usr/bin/env bash
# The pupil's program carries nothing of the teacher's side nor a network
# library: neither its dynamic dependencies (ldd) nor what is mapped into its
# process while the registration window shows (/proc/PID/maps, which also
# catches a library or plugin loaded at run time) name Qt Network, Qt
# PrintSupport, libxlsxwriter or minizip, nor the libraries Qt Network brings
# (libproxy, Kerberos' GSSAPI, OpenSSL's libcrypto and libssl).
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

ABSENT='libQt6Network|libQt6PrintSupport|libxlsxwriter|libminizip|libproxy|libgssapi_krb5|libcrypto\.so|libssl\.so'

# absent_from WHAT FILE : fails when FILE names a library that must be absent,
# or does not name Qt Widgets (then it shows nothing).
absent_from() {
    grep -q 'libQt6Widgets' "$2" || fail "$1 does not name Qt Widgets: it shows nothing: $(head -c 2000 "$2")"
    if grep -Eo "$ABSENT[^ ]*" "$2" | sort -u >"$E2E_TMP/found" && [ -s "$E2E_TMP/found" ]; then
        fail "$1 names what the pupil's program must not carry: $(tr '\n' ' ' <"$E2E_TMP/found")"
    fi
}

ldd "$PROGRAM" >"$E2E_TMP/ldd" || fail "ldd $PROGRAM failed"
absent_from "ldd" "$E2E_TMP/ldd"
log "ldd: none of the teacher's libraries"

start_display
start_program
wait_window "Арифметическая прогрессия"
program_running || fail "the program ended: $(cat "$E2E_TMP/stderr")"
cp "/proc/$PROGRAM_PID/maps" "$E2E_TMP/maps" || fail "cannot read /proc/$PROGRAM_PID/maps"
absent_from "/proc/$PROGRAM_PID/maps" "$E2E_TMP/maps"
grep -q 'libqxcb' "$E2E_TMP/maps" || fail "the X platform plugin is not mapped: the maps were read too early"
log "maps on the registration window: none of the teacher's libraries"
