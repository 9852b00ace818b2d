#!/bin/sh
# Makes one manual page: SOURCE (scdoc) with each line "; include PART"
# replaced by the file PART of the folder PARTS (a part the pages of
# several programs share), turned into roff by scdoc into OUTPUT. An
# unreadable part, or a fault scdoc finds, fails the build and leaves no
# page behind. An include line is a comment to scdoc, so a source reads as
# a page of its own too.
#
# Usage: man_page.sh SCDOC SOURCE PARTS OUTPUT
set -eu
scdoc=$1 source=$2 parts=$3 output=$4
whole=$output.scd
awk -v parts="$parts" '
  /^; include / {
    file = parts "/" $3
    while ((status = (getline line < file)) > 0) print line
    if (status < 0) { print "man_page: cannot read " file > "/dev/stderr"; exit 1 }
    close(file)
    next
  }
  { print }
' "$source" >"$whole"
"$scdoc" <"$whole" >"$output.new" || { rm -f "$output.new"; exit 1; }
mv "$output.new" "$output"
