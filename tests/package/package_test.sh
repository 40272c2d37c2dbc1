#!/usr/bin/env bash
# The Debian package: built by CPack from the build folder, its contents and
# declared dependencies checked with dpkg-deb, and its programs run from an
# unpacked copy, where the setup finds the programs the package holds and
# makes a machine that the report tool reads.
# Usage: package_test.sh BUILD_FOLDER VERSION. Exits 77 (skipped) without the tools.
set -euo pipefail
build=$1
version=$2
for tool in cpack dpkg-deb dpkg-shlibdeps dpkg; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is missing (install dpkg-dev)"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb="$work/out/korvane_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "no $deb"; ls "$work/out"; exit 1; }

fail() { echo "FAIL: $*"; exit 1; }
sanitized=
if grep -q '^CMAKE_CXX_FLAGS:STRING=.*-fsanitize' "$build/CMakeCache.txt"; then sanitized=yes; fi
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/ORNSETUP ./usr/bin/korvane-machine ./usr/bin/korvane-report \
            ./usr/lib/korvane/ORNREC ./usr/lib/korvane/ORNEX ./usr/lib/korvane/ORNUNI \
            ./usr/share/korvane/ORNEX.txt ./usr/share/man/man1/ORNSETUP.1.gz \
            ./usr/share/man/man1/korvane-machine.1.gz ./usr/share/man/man1/korvane-report.1.gz \
            ./usr/share/doc/korvane/copyright ./usr/share/doc/korvane/changelog.gz \
            ./usr/share/icons/hicolor/scalable/apps/korvane.svg; do
  grep -qx -- "$path" <<<"$contents" || fail "$path is not in the package"
done
# The window backend's module, beside the programs that load it, where the
# build has one.
if [ -f "$build/bin/modules/korvane-qt.so" ]; then
  grep -qx -- ./usr/lib/korvane/modules/korvane-qt.so <<<"$contents" || fail "the window backend is not in the package"
fi
# Nothing of the build's tests, benchmarks or fuzz targets.
if grep -E '_tests$|_fuzz$|bench' <<<"$contents"; then fail "test programs in the package"; fi

[ "$(dpkg-deb -f "$deb" Package)" = korvane ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
depends=$(dpkg-deb -f "$deb" Depends)
libraries="libc6 libsodium23 libglib2.0-0 libstdc++6"
[ -f "$build/bin/modules/korvane-qt.so" ] && libraries="$libraries libqt6widgets6"
for library in $libraries; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done

# Lintian, as a distribution checks a package: no error, no warning, and the
# programs built hardened (the hardening tags are only informational).
if command -v lintian >/dev/null; then
  lintian --display-info --color never "$deb" 2>&1 | grep -v '^running with root privileges' >"$work/lintian.txt" || true
  cat "$work/lintian.txt"
  # A sanitizer build is checked for errors and warnings only: its programs are
  # built for the sanitizers, not as the package ships them.
  refused='^[EW]: |hardening-no-'
  excused='^$'
  if [ -n "$sanitized" ]; then
    refused='^[EW]: '
  else
    # "hardening-no-fortify-functions" says a program calls no checked
    # function; a program whose every call the compiler could check as it built
    # it earns it too (the setup, which shows no window, has none left). What
    # the tag asks for is shown directly: every file built with _FORTIFY_SOURCE.
    excused='^I: .* hardening-no-fortify-functions '
    commands=$(grep -c '"command":' "$build/compile_commands.json")
    fortified=$(grep '"command":' "$build/compile_commands.json" | grep -c -- '-D_FORTIFY_SOURCE=2')
    [ "$commands" -gt 0 ] && [ "$commands" = "$fortified" ] || fail "$((commands - fortified)) files built without _FORTIFY_SOURCE"
  fi
  if grep -E "$refused" "$work/lintian.txt" | grep -Ev "$excused"; then fail "lintian"; fi
else
  echo "lintian is missing: the package is not checked by it (install lintian)"
fi
# The hardening as the binaries carry it: every symbol bound at start.
for program in usr/bin/ORNSETUP usr/bin/korvane-machine usr/bin/korvane-report \
               usr/lib/korvane/ORNREC usr/lib/korvane/ORNEX usr/lib/korvane/ORNUNI; do
  dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "./$program" >"$work/program"
  readelf -d "$work/program" | grep -q 'FLAGS.*NOW' || fail "$program is not bound at start"
  # The window libraries are loaded only when a window is needed: a program
  # that starts with them loaded cannot take a close request until they are.
  # (A sanitizer build loads them at the start, see ui/CMakeLists.txt.)
  if [ -z "$sanitized" ] && readelf -d "$work/program" | grep -q 'NEEDED.*libQt'; then
    fail "$program loads Qt at its start"
  fi
done

# The programs as installed, from an unpacked copy.
dpkg-deb -x "$deb" "$work/root"
usr="$work/root/usr"
for tool in ORNSETUP korvane-machine korvane-report; do
  "$usr/bin/$tool" --version | grep -qx "$tool (Korvane) $version" || fail "$tool --version"
  "$usr/bin/$tool" --help | grep -q "usage: $tool" || fail "$tool --help"
done
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export KORVANE_PREFIX="$work/machine" KORVANE_UI=headless
unset DISPLAY WAYLAND_DISPLAY
"$usr/bin/ORNSETUP" >"$work/setup.log" 2>&1 || { cat "$work/setup.log"; fail "ORNSETUP"; }
cmp -s "$usr/lib/korvane/ORNEX" "$KORVANE_PREFIX/drive_c/ORNEX/ORNEX.exe" || fail "the viewer is not the package's"
grep -q "^Exec=.*$usr/bin/korvane-machine\" logon" "$XDG_CONFIG_HOME"/autostart/*.desktop || fail "autostart entry"
# Both entries try the tool first, so that a desktop hides them once the package
# is removed, and the menu entry shows the icon the package puts into the theme.
for entry in "$XDG_CONFIG_HOME"/autostart/*.desktop "$XDG_DATA_HOME"/applications/*.desktop; do
  grep -qx "TryExec=$usr/bin/korvane-machine" "$entry" || { cat "$entry"; fail "no TryExec in $entry"; }
done
grep -qx "Icon=korvane" "$XDG_DATA_HOME"/applications/*.desktop || fail "menu entry icon"
status=0
"$usr/bin/korvane-report" show >"$work/report.txt" 2>&1 || status=$?
# No snapshot yet: the live report has nothing to compare with.
[ "$status" = 2 ] || { cat "$work/report.txt"; fail "report status $status"; }
grep -q "No snapshot file has been created yet." "$work/report.txt" || fail "report text"
# The viewer as installed, on real windows: it finds the module beside itself.
if [ -f "$usr/lib/korvane/modules/korvane-qt.so" ]; then
  printf 'dump MainForm\nclose MainForm user\n' >"$work/script.txt"
  # Under a sanitizer build, the window libraries' own leaks are not ours.
  LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/.." && pwd)/support/lsan-qt.supp" \
  KORVANE_UI=qt QT_QPA_PLATFORM=offscreen KORVANE_UI_SCRIPT="$work/script.txt" KORVANE_UI_LOG="$work/windows.log" \
    "$usr/lib/korvane/ORNEX" >"$work/windows.out" 2>&1 || { cat "$work/windows.out"; fail "the viewer on windows"; }
  if grep -q "cannot load the window backend" "$work/windows.out"; then cat "$work/windows.out"; fail "no window backend"; fi
  grep -q "^MainForm kind=form" "$work/windows.log" || { cat "$work/windows.log"; fail "the viewer's window"; }
fi
echo "package $deb: contents, dependencies and programs as expected"
