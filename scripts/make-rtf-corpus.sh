#!/usr/bin/env bash
# Regenerates the RTF corpus in tests/fixtures/corpus/ from its Markdown sources, so the reader is
# checked against files that other programs wrote, not only against our own writer.
#
# Needs pandoc and LibreOffice (soffice) on the PATH; on Debian:
#   apt-get install pandoc libreoffice-writer-nogui
# Neither is needed to run the tests: the generated files are committed, and only this script
# uses the tools. Run it after changing a source, then commit the sources and everything made.
#
# For each NAME.md it writes:
#   NAME.pandoc.rtf    pandoc's own RTF writer
#   NAME.lo-odt.rtf    LibreOffice, from pandoc's ODT of the source
#   NAME.lo-html.rtf   LibreOffice, from pandoc's HTML of the source (another import path, so
#                      other paragraph and list styles)
#   NAME.lo-docx.rtf   LibreOffice, from pandoc's DOCX: Word-style numbering and table styles
#   NAME.plain.txt     the text a reader should see, from the Markdown itself (pandoc -t plain),
#                      never from reading an RTF back
#   NAME.counts        "tables N", "cells N", "listitems N", "links N", "pictures N" counted in
#                      the Markdown
# Pictures are small PNG files beside the sources (map.png: 12 x 12 pixels, a few hundred bytes).
# Usage: scripts/make-rtf-corpus.sh
set -euo pipefail
cd "$(dirname "$0")/.."
CORPUS=tests/fixtures/corpus

for tool in pandoc soffice; do
    command -v "$tool" >/dev/null || {
        echo "make-rtf-corpus: $tool is not installed" >&2
        exit 1
    }
done

TMP=$(mktemp -d /tmp/quillet-corpus.XXXXXX)
trap 'rm -rf "$TMP"' EXIT

# A private LibreOffice profile: a running office of the user's or a first-start dialog must not
# interfere, and the conversion should not depend on anyone's settings.
soffice_to_rtf() { # input, output file, import filter
    local in=$1 out=$2 filter=$3
    soffice -env:UserInstallation="file://$TMP/profile" --headless --infilter="$filter" \
        --convert-to 'rtf:Rich Text Format' --outdir "$TMP/out" "$in" >/dev/null 2>&1
    local made
    made="$TMP/out/$(basename "${in%.*}").rtf"
    # LibreOffice stamps the conversion time into {\info}; a file that differs only there is kept,
    # so that regenerating shows fewer false changes. (Its colour table order also varies between
    # runs, which no filter here can tell from a real change.)
    if [ -f "$out" ] && cmp -s <(without_info "$out") <(without_info "$made"); then
        rm "$made"
    else
        mv "$made" "$out"
    fi
}
without_info() { sed -E 's/\{\\info(\{[^{}]*\})*\}//' "$1"; }

# Counts what a reader has to rebuild as structure rather than text: tables, their cells (header
# and body rows), list items at every depth, hyperlinks and pictures.
cat >"$TMP/counts.lua" <<'EOF'
local tables, cells, items, links, pictures = 0, 0, 0, 0, 0
local function count_rows(rows)
  for _, row in ipairs(rows) do cells = cells + #row.cells end
end
function Table(t)
  tables = tables + 1
  count_rows(t.head.rows)
  for _, body in ipairs(t.bodies) do
    count_rows(body.head)
    count_rows(body.body)
  end
  count_rows(t.foot.rows)
end
function BulletList(l) items = items + #l.content end
function OrderedList(l) items = items + #l.content end
function Link(l) links = links + 1 end
function Image(i) pictures = pictures + 1 end
function Pandoc(doc)
  io.stdout:write(string.format("tables %d\ncells %d\nlistitems %d\nlinks %d\npictures %d\n",
    tables, cells, items, links, pictures))
  return doc
end
EOF

shopt -s nullglob
sources=("$CORPUS"/*.md)
[ ${#sources[@]} -gt 0 ] || {
    echo "make-rtf-corpus: no sources in $CORPUS" >&2
    exit 1
}
# pandoc embeds the pictures it finds beside the source; LibreOffice reads the HTML's from beside it.
cp "$CORPUS"/*.png "$TMP"/ 2>/dev/null || true
for md in "${sources[@]}"; do
    name=${md%.md}
    base=$(basename "$name")
    echo "$base"
    pandoc -s -f markdown -t rtf --resource-path="$CORPUS" "$md" -o "$name.pandoc.rtf"
    # No wrapping and wide columns: a wrapped table cell would interleave its words with the next
    # column's, and the word order must be the order a reader meets them.
    pandoc -f markdown -t plain --wrap=none --columns=10000 "$md" -o "$name.plain.txt"
    pandoc -f markdown -t plain --lua-filter="$TMP/counts.lua" "$md" -o /dev/null >"$name.counts"

    pandoc -s -f markdown -t odt --resource-path="$CORPUS" "$md" -o "$TMP/$base.odt"
    soffice_to_rtf "$TMP/$base.odt" "$name.lo-odt.rtf" "writer8"
    pandoc -s -f markdown -t docx --resource-path="$CORPUS" "$md" -o "$TMP/$base.docx"
    soffice_to_rtf "$TMP/$base.docx" "$name.lo-docx.rtf" "MS Word 2007 XML"
    # pagetitle names the page without the visible title block that "title" would add.
    pandoc -s -f markdown -t html --metadata pagetitle="$base" "$md" -o "$TMP/$base.html"
    soffice_to_rtf "$TMP/$base.html" "$name.lo-html.rtf" "HTML (StarWriter)"
done
ls -l "$CORPUS"
