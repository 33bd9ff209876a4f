#!/usr/bin/env bash
# End-to-end printing: starts a private CUPS server (own config, spool and socket, so the machine's own
# CUPS setup is left alone), adds a cups-pdf queue and makes it the default printer, lets
# print_e2e_test press Печать in the running program, then checks the PDF the queue wrote: its page
# count and that it came from a job named "Print file".
#
# Usage: run_print_test.sh PATH/TO/print_e2e_test
# Exit 0 passed, 1 failed, 77 skipped (not root, CUPS or cups-pdf missing, cupsd refused to start).
set -euo pipefail

readonly queue=PhonarixPDF
readonly job_name="Print file"
readonly ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd
readonly backend=/usr/lib/cups/backend/cups-pdf
readonly pdf_conf=/etc/cups/cups-pdf.conf

# shellcheck source=../e2e_lib.sh
source "$(dirname "$0")/../e2e_lib.sh"

test_program=${1:?usage: run_print_test.sh PATH/TO/print_e2e_test}
[ -x "$test_program" ] || fail "no test program at $test_program"
test_program=$(realpath "$test_program")

[ "$(id -u)" -eq 0 ] || skip "cupsd and the cups-pdf backend need root"
for tool in cupsd lpadmin lpoptions lpstat pdfinfo; do
  command -v "$tool" >/dev/null || skip "$tool is missing (packages cups, printer-driver-cups-pdf, poppler-utils)"
done
[ -x "$backend" ] && [ -f "$ppd" ] || skip "the cups-pdf backend or its PPD is missing (printer-driver-cups-pdf)"

work=$(mktemp -d /tmp/phonarix-print.XXXXXX)
cupsd_pid=""
cleanup() {
  if [ -n "$cupsd_pid" ]; then
    kill "$cupsd_pid" 2>/dev/null || true
    wait "$cupsd_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Filters run as the lp user: they must reach the temporary and spool folders.
chmod 755 "$work"
mkdir -p "$work"/{conf,cache,state,log,run,home}
install -d -m 1777 "$work/tmp"
install -d -m 710 -g lp "$work/spool"

cat >"$work/conf/cups-files.conf" <<EOF
ServerRoot $work/conf
RequestRoot $work/spool
TempDir $work/tmp
CacheDir $work/cache
StateDir $work/state
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
SystemGroup root
EOF
cat >"$work/conf/cupsd.conf" <<EOF
Listen $work/run/cups.sock
LogLevel info
Browsing No
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF

cupsd -f -c "$work/conf/cupsd.conf" -s "$work/conf/cups-files.conf" >"$work/log/cupsd.out" 2>&1 &
cupsd_pid=$!

# Everything below talks to this server only; HOME keeps lpoptions out of root's own settings.
export CUPS_SERVER="$work/run/cups.sock" CUPS_SERVERROOT="$work/conf" HOME="$work/home"
unset LPDEST PRINTER
for _ in $(seq 100); do
  lpstat -r >/dev/null 2>&1 && break
  kill -0 "$cupsd_pid" 2>/dev/null || break
  sleep 0.1
done
if ! lpstat -r >/dev/null 2>&1; then
  cat "$work/log/cupsd.out" "$work/log/error_log" 2>/dev/null | tail -20 >&2
  skip "cupsd did not start here"
fi

# A scheduler that answers lpstat may still refuse a new queue for a moment (seen once in some hundred loaded
# runs): the queue is added as soon as it takes it, within ten seconds, and a refusal before that is reported.
# lpadmin also warns on stderr that PPD drivers are deprecated, so its stderr is kept apart.
added=""
for try in $(seq 50); do
  if lpadmin -p "$queue" -v cups-pdf:/ -E -P "$ppd" 2>"$work/lpadmin.err"; then
    added=yes
    break
  fi
  [ "$try" -eq 1 ] && cp "$work/lpadmin.err" "$work/lpadmin.first"
  kill -0 "$cupsd_pid" 2>/dev/null || break
  sleep 0.2
done
[ -n "$added" ] || fail "lpadmin could not add the $queue queue:
$(cat "$work/lpadmin.err")
$(tail -20 "$work/log/error_log")"
if [ -f "$work/lpadmin.first" ]; then
  echo "note: the $queue queue was added at try $try; the first refusal was: $(cat "$work/lpadmin.first")"
fi
lpadmin -d "$queue" || fail "lpadmin could not make $queue the default; see the log below
$(tail -20 "$work/log/error_log")"
lpoptions -d "$queue" >/dev/null || fail "lpoptions could not make $queue the default"
[ "$(lpstat -d)" = "system default destination: $queue" ] || fail "$queue is not the default: $(lpstat -d)"

# Where cups-pdf writes: Out for a known user (root here), AnonDirName for anonymous jobs.
conf_value() { sed -n "s/^[[:space:]]*$1[[:space:]]\+//p" "$pdf_conf" 2>/dev/null | tail -1; }
user_home=$(getent passwd root | cut -d: -f6)
out_dir=$(conf_value Out)
out_dir=${out_dir:-/var/spool/cups-pdf/\$\{USER\}}
out_dir=${out_dir//\$\{HOME\}/$user_home}
out_dir=${out_dir//\$\{USER\}/root}
anon_dir=$(conf_value AnonDirName)
anon_dir=${anon_dir:-/var/spool/cups-pdf/ANONYMOUS}
touch "$work/started"

expected_file="$work/expected_pages"
(cd "$work" && PHONARIX_E2E_PRINTER="$queue" PHONARIX_E2E_EXPECTED_PAGES="$expected_file" \
  "$test_program" --gtest_brief=1) || fail "the test program failed"
[ -s "$expected_file" ] || fail "the test program did not print (was it skipped?)"
expected=$(cat "$expected_file")

job_state=""
for _ in $(seq 600); do
  job_state=$(lpstat -W completed -o "$queue")
  [ -n "$job_state" ] && [ -z "$(lpstat -o "$queue")" ] && break
  sleep 0.1
done
echo "completed jobs: $job_state"
[ -n "$job_state" ] || fail "no job completed on $queue within a minute; see the log below
$(tail -20 "$work/log/error_log")"

# cups-pdf names the file after the job title, spaces made underscores.
pdf=""
for _ in $(seq 100); do
  pdf=$(find "$out_dir" "$anon_dir" -maxdepth 1 -name "${job_name// /_}*.pdf" -newer "$work/started" 2>/dev/null | head -1)
  [ -n "$pdf" ] && break
  sleep 0.1
done
[ -n "$pdf" ] || fail "no \"$job_name\" PDF in $out_dir or $anon_dir; see the log below
$(tail -20 "$work/log/error_log")"

info=$(pdfinfo "$pdf")
rm -f "$pdf"
pages=$(sed -n 's/^Pages:[[:space:]]*//p' <<<"$info")
title=$(sed -n 's/^Title:[[:space:]]*//p' <<<"$info")
echo "PDF: $pdf, $pages pages (expected $expected), title $title"
[ "$pages" = "$expected" ] || fail "the PDF has $pages pages, the document lays out to $expected"
[[ "$title" == *"$job_name"* ]] || fail "the PDF's title is $title"
# The server's own record of the job: "<queue> <user> <job id> [<time>] total <pages> ... <job name> ..."
grep -q "^$queue [^ ]* [0-9]* \[[^]]*\] total $pages .* $job_name " "$work/log/page_log" ||
  fail "the page log has no $pages-page job named \"$job_name\": $(cat "$work/log/page_log")"
echo "PASS: $queue printed \"$job_name\", $pages pages"
