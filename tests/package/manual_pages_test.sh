#!/usr/bin/env bash
# The manual pages as a terminal shows them, at many widths: no program name
# is split or hyphenated at a line's end, so that what the page shows can be
# typed or copied as it stands.
# Usage: manual_pages_test.sh PAGE... Exits 77 (skipped) without groff.
set -euo pipefail
if ! command -v groff >/dev/null; then
  echo "skipped: groff is missing (install groff-base)"
  exit 77
fi
status=0
for page in "$@"; do
  for width in $(seq 30 2 120); do
    groff -man -Tutf8 -rLL="${width}n" -P-cbou "$page" 2>/dev/null | perl -CSD -0777 -ne '
      my $names = qr/korvane-machine|korvane-report|ORNSETUP|ORNREC|ORNEX|ORNUNI|KORVANE_PREFIX/;
      my $shown = () = /$names/g;
      # Join the lines that end in a hyphen or a hyphenation mark, and drop the marks:
      # a name that was split now appears once more.
      (my $joined = $_) =~ s/([-\x{2010}])\n[ \t]*/$1/g;
      $joined =~ s/\x{2010}//g;
      my $whole = () = $joined =~ /$names/g;
      if ($shown == 0 || $whole != $shown) {
        print "'"$page"' at width '"$width"': a program name is split at a line end\n";
        exit 1;
      }' || status=1
  done
done
[ "$status" = 0 ] && echo "manual pages: every program name whole at every width"
exit "$status"
