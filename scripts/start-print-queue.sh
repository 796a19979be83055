#!/usr/bin/env bash
# Starts the CUPS scheduler with a "PDF" queue (cups-pdf) for the printing tests. Needs root;
# without it the printing tests skip themselves. Idempotent.
set -u
[ "$(id -u)" -eq 0 ] || exit 0
command -v cupsd >/dev/null 2>&1 || exit 0
if ! lpstat -r 2>/dev/null | grep -q '^scheduler is running'; then
    /usr/sbin/cupsd
    for _ in $(seq 1 50); do
        lpstat -r 2>/dev/null | grep -q '^scheduler is running' && break
        sleep 0.2
    done
fi
# The cairo renderer keeps the printed PDF's text readable.
lpadmin -p PDF -E -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_noopt.ppd \
    -o pdftops-renderer-default=pdftocairo 2>/dev/null || true
lpadmin -d PDF 2>/dev/null || true
# Every PDF carries its job number, so two jobs of one title never overwrite each other.
for conf in /etc/cups/cups-pdf.conf /etc/cups/cups-pdf-Kitchen1.conf /etc/cups/cups-pdf-Kitchen2.conf; do
    [ -f "$conf" ] && sed -i -e 's/^#\?Label [01]$/Label 2/' "$conf"
done
# Two more cups-pdf instances for the kitchen-ticket tests, each writing its own folder
# (cups-pdf reads /etc/cups/cups-pdf-<instance>.conf for cups-pdf:/<instance>).
for kitchen in Kitchen1 Kitchen2; do
    out=/var/spool/cups-pdf/$kitchen
    mkdir -p "$out" && chmod 1777 "$out"
    conf=/etc/cups/cups-pdf-$kitchen.conf
    [ -f "$conf" ] || printf 'Out %s\nAnonDirName %s\nLabel 2\nGrp lpadmin\nDecodeHexStrings 1\n' \
        "$out" "$out" >"$conf"
    lpstat -p "$kitchen" >/dev/null 2>&1 || lpadmin -p "$kitchen" -E -v "cups-pdf:/$kitchen" \
        -m lsb/usr/cups-pdf/CUPS-PDF_noopt.ppd -o pdftops-renderer-default=pdftocairo \
        2>/dev/null || true
done
exit 0
