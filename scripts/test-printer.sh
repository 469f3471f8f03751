#!/usr/bin/env bash
# A private CUPS scheduler with one test queue, so that the print tests print through a real
# print system without touching the machine's own (no system service is started or changed).
#
#   scripts/test-printer.sh DIR           start a scheduler in DIR (or reuse the one running
#                                         there) and print the shell exports the tests read:
#                                         CUPS_SERVER, PRINTER, KELVORA_TEST_PRINTER_DIR,
#                                         KELVORA_TEST_PRINTER_OUTPUT
#   scripts/test-printer.sh --wait DIR    wait until the queue holds no job (at most 60 s)
#   scripts/test-printer.sh --stop DIR    stop the scheduler started in DIR
#
# Queue "KelvoraTest": A4 (default), Letter and 4x6 in, 4 mm unprintable margins on every side,
# 300 dpi by default (600 offered); PDF jobs pass through, and a file: device writes each job to
# DIR/out/KelvoraTest.pdf (the next job overwrites it). The file appears when the job starts, so
# wait for an empty queue before reading it. The scheduler listens only on the Unix socket
# DIR/cups.sock (no network port, no browsing, no authentication) and ends by itself after
# KELVORA_TEST_PRINTER_MAX_SECONDS (default 7200). Needs cups-daemon, cups-client, cups-filters.
set -euo pipefail

QUEUE=KelvoraTest
die() { echo "test-printer: $*" >&2; exit 1; }
# True while the pid recorded in DIR is alive and is the scheduler of DIR.
running() {
  local pid
  pid=$(cat "$1/cupsd.pid" 2>/dev/null) && [ -n "$pid" ] &&
    tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | grep -qF -- "$1/etc/cupsd.conf"
}
answers() { CUPS_SERVER=$1/cups.sock lpstat -o >/dev/null 2>&1; }

stop() {
  if running "$1"; then
    kill -TERM "$(cat "$1/cupsd.pid")" 2>/dev/null || true
    for _ in $(seq 150); do running "$1" || break; sleep 0.05; done
  fi
  rm -f "$1/cupsd.pid"
}

write_config() {
  local d=$1
  cat >"$d/etc/cups-files.conf" <<EOF
ServerRoot $d/etc
RequestRoot $d/spool
TempDir $d/spool/tmp
CacheDir $d/cache
StateDir $d/run
ErrorLog $d/log/error_log
AccessLog $d/log/access_log
PageLog $d/log/page_log
ServerKeychain $d/etc/ssl
Printcap $d/run/printcap
SystemGroup root
FileDevice Yes
EOF
  cat >"$d/etc/cupsd.conf" <<EOF
LogLevel info
Listen $d/cups.sock
Browsing No
WebInterface No
DefaultAuthType None
ErrorPolicy abort-job
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  # 11.34 pt = 4 mm. The PDF that Qt sends passes the pdftopdf filter unchanged in content.
  cat >"$d/kelvora-test.ppd" <<'EOF'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "KVRTEST.PPD"
*Manufacturer: "Kelvora"
*Product: "(Kelvora Test Printer)"
*ModelName: "Kelvora Test Printer"
*ShortNickName: "Kelvora Test Printer"
*NickName: "Kelvora Test Printer, 4 mm margins"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/vnd.cups-pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageSize 4x6/10x15 cm (4x6 in): "<</PageSize[288 432]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageRegion 4x6/10x15 cm (4x6 in): "<</PageSize[288 432]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "11.34 11.34 583.66 830.66"
*ImageableArea Letter/US Letter: "11.34 11.34 600.66 780.66"
*ImageableArea 4x6/10x15 cm (4x6 in): "11.34 11.34 276.66 420.66"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/US Letter: "612 792"
*PaperDimension 4x6/10x15 cm (4x6 in): "288 432"
*OpenUI *Resolution/Resolution: PickOne
*OrderDependency: 20 AnySetup *Resolution
*DefaultResolution: 300dpi
*Resolution 300dpi/300 dpi: "<</HWResolution[300 300]>>setpagedevice"
*Resolution 600dpi/600 dpi: "<</HWResolution[600 600]>>setpagedevice"
*CloseUI: *Resolution
*DefaultFont: Courier
*Font Courier: Standard "(002.004S)" Standard ROM
EOF
}

case "${1:-}" in
  --stop | --wait)
    d=${2:-${KELVORA_TEST_PRINTER_DIR:-}}
    [ -n "$d" ] || die "usage: $0 $1 DIR"
    d=$(cd "$d" && pwd -P) || die "no such directory"
    if [ "$1" = --stop ]; then stop "$d"; exit 0; fi
    running "$d" || die "no test printer running in $d"
    for _ in $(seq 600); do
      # A busy scheduler may fail to answer once; only its silence for the whole time counts.
      if jobs=$(CUPS_SERVER=$d/cups.sock lpstat -o "$QUEUE" 2>&1); then
        [ -z "$jobs" ] && exit 0
      else
        running "$d" || die "the test printer in $d has stopped"
      fi
      sleep 0.1
    done
    die "jobs still waiting after 60 s (logs in $d/log)" ;;
  "" | -*) die "usage: $0 DIR | --wait DIR | --stop DIR" ;;
esac

cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
[ -x "$cupsd" ] || die "cupsd not found: scripts/setup.sh installs cups-daemon"
command -v lpadmin >/dev/null || die "lpadmin not found: scripts/setup.sh installs cups-client"
[ -x /usr/lib/cups/filter/pdftopdf ] || die "pdftopdf not found: scripts/setup.sh installs cups-filters"

mkdir -p "$1" && d=$(cd "$1" && pwd -P)
# A Unix socket path holds at most 107 bytes.
[ ${#d} -le 90 ] || die "path too long for a Unix socket: $d"
exec 9>"$d/lock" && flock 9

if ! running "$d"; then
  rm -f "$d/cups.sock"
  mkdir -p "$d/etc" "$d/spool/tmp" "$d/cache" "$d/run" "$d/log" "$d/out"
  # cupsd runs its filters as user lp, which must reach DIR through every parent folder.
  chmod 755 "$d" "$d/out"
  if [ "$(id -u)" = 0 ] && id lp >/dev/null 2>&1 && ! runuser -u lp -- test -x "$d"; then
    die "user lp cannot reach $d (a parent folder is private); use a folder under /tmp"
  fi
  write_config "$d"
  # timeout is the recorded pid and the watchdog; 9>&- keeps the lock from the scheduler.
  timeout -k 5 "${KELVORA_TEST_PRINTER_MAX_SECONDS:-7200}" "$cupsd" -f -c "$d/etc/cupsd.conf" \
    -s "$d/etc/cups-files.conf" </dev/null >>"$d/log/cupsd.out" 2>&1 9>&- &
  echo $! >"$d/cupsd.pid"
  for _ in $(seq 200); do answers "$d" && break; kill -0 $! 2>/dev/null || break; sleep 0.05; done
  if ! answers "$d"; then
    tail -n 20 "$d/log/cupsd.out" "$d/log/error_log" >&2 2>/dev/null || true
    stop "$d"
    die "cupsd did not start (logs in $d/log)"
  fi
  out=$(CUPS_SERVER=$d/cups.sock lpadmin -p "$QUEUE" -E -v "file://$d/out/$QUEUE.pdf" \
    -P "$d/kelvora-test.ppd" 2>&1 && CUPS_SERVER=$d/cups.sock lpadmin -d "$QUEUE" 2>&1) ||
    { stop "$d"; die "lpadmin failed: $out"; }
fi

printf 'export %s=%q\n' CUPS_SERVER "$d/cups.sock" PRINTER "$QUEUE" KELVORA_TEST_PRINTER_DIR "$d" \
  KELVORA_TEST_PRINTER_OUTPUT "$d/out/$QUEUE.pdf"
