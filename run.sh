#!/usr/bin/env bash
# The demo, the whole set-up for a fresh machine: installs what is missing,
# builds, makes a machine under ./demo-machine/, and walks the road of a
# typical change: log on (first snapshot), install a program into C:\NEWAPP\,
# change WIN.INI, change one file and remove another, shut down, log on again
# (the run is recorded), then open the viewer.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

bin="$PWD/build/default/bin"
export KORVANE_PREFIX="$PWD/demo-machine"
# The demo machine's desktop entries stay inside it, out of the user's menus.
export XDG_CONFIG_HOME="$KORVANE_PREFIX/host/config"
export XDG_DATA_HOME="$KORVANE_PREFIX/host/data"
c="$KORVANE_PREFIX/drive_c"

if [ -d "$KORVANE_PREFIX" ]; then
  echo "== Deleting the previous demo machine $KORVANE_PREFIX (its drives, reports and settings) to start afresh"
  KORVANE_PREFIX="$KORVANE_PREFIX" "$bin/korvane-machine" shutdown >/dev/null 2>&1 || true
  rm -rf "$KORVANE_PREFIX"
fi

echo "== Setting up the demo machine in $KORVANE_PREFIX"
mkdir -p "$KORVANE_PREFIX"
cat > "$KORVANE_PREFIX/machine.ini" <<'INI'
# The demo machine's settings. Drive C is the folder drive_c/ beside this file.
[machine]
# printer = file:/tmp/korvane-printer.txt   (print into a text file instead)

# A second drive: make its folder and link it as d: from this folder
#     mkdir drive_d && mkdir -p dosdevices && ln -s ../drive_d dosdevices/d:
# then take the '#' off these lines; the programs list it as "d: [BACKUP]".
#[drive d]
#type = removable
#label = BACKUP
INI
"$bin/ORNSETUP"
mkdir -p "$c/Documents"
printf 'Dear Sir,\r\n' > "$c/Documents/letter.txt"
printf 'old notes\r\n' > "$c/Documents/notes.txt"

echo
echo "== Log-on: the recorder takes its first snapshot and stays to note the turn-off time"
KORVANE_UI=headless "$bin/korvane-machine" logon

echo
echo "== During the run: a program is installed into C:\\NEWAPP\\, WIN.INI and a letter change, notes are deleted"
# File dates are kept to the second: let the clock move on past the snapshot.
sleep 1.2
mkdir -p "$c/NEWAPP"
printf 'MZ newapp\r\n' > "$c/NEWAPP/NEWAPP.EXE"
printf '[NewApp]\r\nColour=blue\r\n' > "$c/NEWAPP/NEWAPP.INI"
printf '[NewApp]\r\nPath=C:\\NEWAPP\\\r\n' >> "$c/WINDOWS/WIN.INI"
printf 'Dear Sir,\r\nthank you for your letter.\r\n' > "$c/Documents/letter.txt"
rm "$c/Documents/notes.txt"

echo
echo "== Shut-down"
"$bin/korvane-machine" shutdown

echo
echo "== Log-on again: the recorder compares the disks with the snapshot and records the run"
KORVANE_UI=headless "$bin/korvane-machine" logon

echo
echo "== The run block the recorder wrote into C:\\ORNEX\\Report.dat:"
tr -d '\r' < "$c/ORNEX/Report.dat" | sed 's/^/    /'

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo
  echo "== Opening the viewer: press Report Changes, then OK"
  "$bin/korvane-machine" run 'C:\ORNEX\ORNEX.exe' || true
  "$bin/korvane-machine" shutdown >/dev/null || true
  echo
  echo "The viewer is closed. The machine stays in $KORVANE_PREFIX; open the viewer again with"
  echo "    KORVANE_PREFIX=$KORVANE_PREFIX $bin/korvane-machine run 'C:\\ORNEX\\ORNEX.exe'"
else
  "$bin/korvane-machine" shutdown >/dev/null || true
  echo
  echo "No display here, so the viewer is not opened. The machine stays in $KORVANE_PREFIX; open the viewer with"
  echo "    KORVANE_PREFIX=$KORVANE_PREFIX $bin/korvane-machine run 'C:\\ORNEX\\ORNEX.exe'"
  echo "or drive it with a script:"
  echo "    printf 'click MainForm.Command2\\nkey DateRangeForm enter\\ndump ReportForm\\n' > /tmp/korvane.script"
  echo "    KORVANE_UI=script:/tmp/korvane.script KORVANE_PREFIX=$KORVANE_PREFIX $bin/korvane-machine run 'C:\\ORNEX\\ORNEX.exe'"
fi
