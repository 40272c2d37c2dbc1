#!/usr/bin/env bash
# Three machines send their runs to the systemd journal, systemd-journal-upload
# takes the journal to a systemd-journal-remote collector on this host, and
# the collector holds every machine's run entry and records with their fields;
# korvane-report fleet reads them back. Everything runs in private mount, UTS
# and PID namespaces: no journal this host runs is touched, and every process
# started here ends with the namespace.
#   fleet_test.sh BIN_DIR       (root; exit 77 = skipped, with the reason)
set -euo pipefail
bin=$(cd "$1" && pwd)
skip() { echo "skipped: $*"; exit 77; }

if [ -z "${KORVANE_FLEET_INSIDE:-}" ]; then
  [ "$(id -u)" -eq 0 ] || skip "needs root (its own journald in a private mount namespace)"
  for program in /usr/lib/systemd/systemd-journald /usr/lib/systemd/systemd-journal-remote \
                 /usr/lib/systemd/systemd-journal-upload; do
    [ -x "$program" ] || skip "$program is missing (Debian packages systemd and systemd-journal-remote)"
  done
  for command in unshare journalctl timeout; do
    command -v "$command" >/dev/null || skip "$command is missing"
  done
  unshare --mount --uts --pid --fork --kill-child --mount-proc --propagation private true 2>/dev/null \
    || skip "private namespaces cannot be made here (unshare refused)"
  KORVANE_FLEET_INSIDE=1 exec timeout --kill-after=5 100 \
    unshare --mount --uts --pid --fork --kill-child --mount-proc --propagation private "$0" "$@"
fi

fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d /tmp/korvane-fleet.XXXXXX)
trap 'rm -rf "$work"' EXIT
hostname korvane-fleet-host

# A journald of our own: runtime files only, no rate limit, in tmpfs.
mount -t tmpfs tmpfs /run
mount -t tmpfs tmpfs /var/log
mount -t tmpfs tmpfs /etc/systemd
mkdir -p /var/lib/systemd && mount -t tmpfs tmpfs /var/lib/systemd
printf '[Journal]\nStorage=volatile\nRateLimitIntervalSec=0\nForwardToSyslog=no\nForwardToWall=no\n' \
  >/etc/systemd/journald.conf

# A machine: drives C and D, every report item on, the recorder ends after its work.
make_machine() { # PREFIX [NAME]
  local prefix=$1
  mkdir -p "$prefix/drive_c/WINDOWS" "$prefix/drive_c/ORNEX" "$prefix/drive_d/bin" "$prefix/dosdevices"
  ln -s ../drive_c "$prefix/dosdevices/c:"
  ln -s ../drive_d "$prefix/dosdevices/d:"
  printf '[windows]\r\nload=\r\n' >"$prefix/drive_c/WINDOWS/WIN.INI"
  printf '[boot]\r\n' >"$prefix/drive_c/WINDOWS/SYSTEM.INI"
  printf 'CD\r\n 0 \r\n' >"$prefix/drive_c/ORNEX/ORNEX.ini"
  for _ in 1 2 3 4 5 6 7 8; do printf -- '-1 \r\n' >>"$prefix/drive_c/ORNEX/ORNEX.ini"; done
  printf ' 0 \r\n 0 \r\n\r\n 0 \r\n' >>"$prefix/drive_c/ORNEX/ORNEX.ini"
  { [ -n "${2:-}" ] && printf '[machine]\nname = %s\n' "$2"; } >"$prefix/machine.ini" || true
  echo "ls" >"$prefix/drive_d/bin/ls"
  echo "notes" >"$prefix/drive_c/notes.txt"
}
log_on() { # PREFIX
  KORVANE_PREFIX=$1 KORVANE_UI=headless KORVANE_UI_LOG=/dev/null timeout 30 "$bin/ORNREC" || fail "ORNREC on $1 ended with $?"
}

# Without a journal socket a run sends nothing and logs nothing.
quiet=$work/quiet
make_machine "$quiet" quiet
log_on "$quiet"
mkdir "$quiet/drive_c/NEW"
log_on "$quiet"
tr -d '\r' <"$quiet/drive_c/ORNEX/Report.dat" | grep -qxF 'AC:\NEW\' || fail "the quiet machine recorded nothing"
[ ! -e "$quiet/drive_c/ORNEX/Error.log" ] || fail "a run without a journal logged: $(cat "$quiet/drive_c/ORNEX/Error.log")"

mkdir -p /run/systemd/journal
/usr/lib/systemd/systemd-journald &
for _ in $(seq 100); do [ -S /run/systemd/journal/socket ] && break; sleep 0.05; done
[ -S /run/systemd/journal/socket ] || fail "journald did not start"

# The collector on a free port of localhost.
collector=$work/collector
mkdir -p "$collector"
port=""
for try in 1 2 3 4 5; do
  candidate=$((20000 + RANDOM % 20000))
  /usr/lib/systemd/systemd-journal-remote --listen-http=127.0.0.1:$candidate --output="$collector/" &
  remote=$!
  sleep 0.3
  if kill -0 $remote 2>/dev/null; then port=$candidate; break; fi
done
[ -n "$port" ] || fail "systemd-journal-remote did not start"

# Three machines: two named in machine.ini, one by the host's name.
for m in 1 2 3; do
  name=desk-$m; [ $m -eq 3 ] && name=""
  make_machine "$work/m$m" $name
  log_on "$work/m$m"
done
# desk-1 gets an application and a new command; desk-2 loses a file and
# changes WIN.INI, and was closed once from the task list; the third gets a
# new command too.
mkdir -p "$work/m1/drive_c/APP"
echo a >"$work/m1/drive_c/APP/app.exe"; echo b >"$work/m1/drive_c/APP/app.hlp"
echo tool >"$work/m1/drive_d/bin/tool"
rm "$work/m2/drive_c/notes.txt"
printf '[windows]\r\nload=agent.exe\r\n' >"$work/m2/drive_c/WINDOWS/WIN.INI"
touch -d "@$(($(date +%s) + 3600))" "$work/m2/drive_c/WINDOWS/WIN.INI"
printf '~12-20-2026 @ 17:00:00 - Closed illegally.\r\n' >>"$work/m2/drive_c/ORNEX/Snapshot.dat"
echo other >"$work/m3/drive_d/bin/other"
for m in 1 2 3; do log_on "$work/m$m"; done

KORVANE_FLEET_STATE=$work/upload.state
timeout 30 /usr/lib/systemd/systemd-journal-upload --url=http://127.0.0.1:$port --save-state="$KORVANE_FLEET_STATE" \
  --follow=no || fail "systemd-journal-upload ended with $?"

run_id=7e068ba8e9894979b07f85c4da7cbf6c
record_id=12993b65484742a1ab40209a6ae97778
turn_off_id=0adb08c1004a4b5d877f076ccfa6ce0e
collected() { journalctl --directory="$collector" --no-pager -o export "$@" | tr -d '\0'; }
expect_field() { # WHAT FIELD=VALUE MATCH...
  local what=$1 field=$2; shift 2
  collected "$@" | grep -qxF "$field" || fail "$what: no $field among $(collected "$@" | grep '^KORVANE_\|^PRIORITY' | tr '\n' ' ')"
}
expect_field "desk-1's run" KORVANE_FILES_ADDED=3 MESSAGE_ID=$run_id KORVANE_MACHINE=desk-1
expect_field "desk-1's run" KORVANE_FOLDERS_ADDED=1 MESSAGE_ID=$run_id KORVANE_MACHINE=desk-1
expect_field "desk-1's run" PRIORITY=6 MESSAGE_ID=$run_id KORVANE_MACHINE=desk-1
expect_field "desk-2's run" KORVANE_FILES_REMOVED=1 MESSAGE_ID=$run_id KORVANE_MACHINE=desk-2
expect_field "desk-2's run" KORVANE_CONFIG_FILES_CHANGED=1 MESSAGE_ID=$run_id KORVANE_MACHINE=desk-2
expect_field "desk-2's run" PRIORITY=5 MESSAGE_ID=$run_id KORVANE_MACHINE=desk-2
expect_field "the third machine's run" KORVANE_FILES_ADDED=1 MESSAGE_ID=$run_id KORVANE_MACHINE=korvane-fleet-host
expect_field "desk-1's new command" 'KORVANE_HOST_PATH='"$work/m1/drive_d/bin/tool" MESSAGE_ID=$record_id \
  KORVANE_MACHINE=desk-1 'KORVANE_PATH=D:\bin\tool'
expect_field "desk-1's new command" KORVANE_RECORD=file-added MESSAGE_ID=$record_id 'KORVANE_PATH=D:\bin\tool'
expect_field "desk-2's removed file" KORVANE_RECORD=file-removed KORVANE_MACHINE=desk-2 'KORVANE_PATH=C:\notes.txt'
expect_field "desk-2's WIN.INI" KORVANE_CONFIG_LINE=load=agent.exe KORVANE_MACHINE=desk-2 KORVANE_RECORD=config-changed
expect_field "desk-2's WIN.INI" KORVANE_OLD_SIZE=18 KORVANE_MACHINE=desk-2 KORVANE_RECORD=file-changed
expect_field "desk-2's WIN.INI" KORVANE_NEW_SIZE=27 KORVANE_MACHINE=desk-2 KORVANE_RECORD=file-changed
expect_field "desk-2's illegal close" KORVANE_RECORD=closed-illegally MESSAGE_ID=$turn_off_id KORVANE_MACHINE=desk-2
runs=$(collected MESSAGE_ID=$run_id | grep -c '^KORVANE_MACHINE=')
[ "$runs" -eq 3 ] || fail "$runs run entries on the collector, not 3"
# desk-1: the folder, its two files and the command; desk-2: the removed file,
# WIN.INI changed and its four block lines; the third machine: its command.
for expected in desk-1:4 desk-2:6 korvane-fleet-host:1; do
  records=$(collected MESSAGE_ID=$record_id KORVANE_MACHINE=${expected%:*} | grep -c '^KORVANE_RECORD=' || true)
  [ "$records" -eq "${expected#*:}" ] || fail "${expected%:*}: $records record entries on the collector, not ${expected#*:}"
done

# The fleet report over the collector.
set +e
text=$("$bin/korvane-report" fleet --journal-directory "$collector" --path 'd:\BIN\*')
status=$?
json=$("$bin/korvane-report" fleet --journal-directory "$collector" --since today --format json)
json_status=$?
set -e
[ $status -eq 1 ] || fail "fleet with matching records ended with $status"
[ $json_status -eq 0 ] || fail "fleet without --path ended with $json_status"
expected_text="Korvane fleet: 3 machines, 3 runs
desk-1: 1 run; 1 folder added, 0 folders removed, 3 files added, 0 files removed, 0 files changed, 0 configuration files changed, 0 Internet files
desk-2: 1 run; 0 folders added, 0 folders removed, 0 files added, 1 file removed, 1 file changed, 1 configuration file changed, 0 Internet files
korvane-fleet-host: 1 run; 0 folders added, 0 folders removed, 1 file added, 0 files removed, 0 files changed, 0 configuration files changed, 0 Internet files
Records matching d:\BIN\*: 2"
[ "$(echo "$text" | grep -v '^  ' | grep -v '^$')" = "$expected_text" ] || fail "fleet text: $text"
[ "$(echo "$text" | grep -c '^  12-.* (logged .*): ')" -eq 3 ] || fail "fleet text: not a line per run: $text"
echo "$text" | grep -qF '  desk-1  ' || fail "fleet text lists no match of desk-1: $text"
[ "$(echo "$text" | grep -c '  file-added  D:\\bin\\')" -eq 2 ] || fail "fleet text: not the two new commands: $text"
echo "$json" | grep -qF '"machine": "desk-2", "totals": {"folders_added": 0, "folders_removed": 0, "files_added": 0, "files_removed": 1, "files_changed": 1, "config_files_changed": 1' \
  || fail "fleet json: $json"
echo "$json" | grep -qF '"matched": false' || fail "fleet json: $json"
echo "fleet: 3 machines on the collector, their runs and records, and the fleet report"
