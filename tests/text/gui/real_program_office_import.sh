#!/bin/sh
# The program itself, driven by real keys, on a word-processor document and
# an OpenDocument file made here, both opened through File > Edit text file
# and converted by the office suite. Left unchanged, the document is never
# autosaved and Esc closes it without asking to save it (only to quit). The
# OpenDocument file, edited, is autosaved into a copy named as the RTF it
# holds ("#letter.odt.rtf#"), never like the OpenDocument file.
# Arguments: the program, the screenshot folder.
# Exit status 77: skipped (no display, no xdotool, no office suite or no
# python3 to make the documents).
program=$1 shots=$2
[ -n "$DISPLAY" ] || { echo "no display"; exit 77; }
for tool in xdotool python3; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done
command -v soffice >/dev/null 2>&1 || command -v libreoffice >/dev/null 2>&1 || { echo "no office suite"; exit 77; }

work=$(mktemp -d) || exit 1
trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1
# An autosave every second, so that one made would show at once.
printf 'AUTOSAVE = 1\r\n' >config.str
python3 - "$work/letter.docx" "$work/letter.odt" <<'EOF' || exit 1
import sys, zipfile
x = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('[Content_Types].xml', x + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
               '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
               '<Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" '
               'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
    z.writestr('_rels/.rels', x + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
               'officeDocument" Target="word/document.xml"/></Relationships>')
    z.writestr('word/document.xml', x + '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">'
               '<w:body><w:p><w:r><w:t>Hello from Word</w:t></w:r></w:p></w:body></w:document>')
with zipfile.ZipFile(sys.argv[2], 'w') as z:
    z.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.oasis.opendocument.text')
    z.writestr('META-INF/manifest.xml', x + '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" '
               'manifest:version="1.2"><manifest:file-entry manifest:full-path="/" '
               'manifest:media-type="application/vnd.oasis.opendocument.text"/><manifest:file-entry '
               'manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>')
    z.writestr('content.xml', x + '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
               'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2"><office:body>'
               '<office:text><text:p>Hello from the office</text:p></office:text></office:body></office:document-content>')
EOF

. "$(dirname "$0")/open_by_typed_name.sh"
autosaves() { ls -A "$work" | grep '^#' ; }

open_by_typed_name "$program" "$work/letter.docx" 90
sleep 2.5
[ -z "$(autosaves)" ] || { echo "the unchanged document was autosaved:"; autosaves; exit 1; }
mkdir -p "$shots" && command -v xwd >/dev/null 2>&1 && xwd -id "$editor" -out "$shots/real_program_office_import.xwd"
# Esc: only the question whether to quit (the last frame closes), which is
# not answered.
step Escape
for _ in 1 2 3 4 5 6 7 8 9 10; do
  [ -n "$(xdotool search --name '^Exit$')" ] && { echo "closing the unchanged document asked to save it"; exit 1; }
  [ -n "$(xdotool search --name '^Quit$')" ] && break
  sleep 0.5
done
[ -n "$(xdotool search --name '^Quit$')" ] || { echo "Esc did not close the document"; exit 1; }
kill "$pid"
wait "$pid" 2>/dev/null || true  # ended by the kill

open_by_typed_name "$program" "$work/letter.odt" 90
xdotool type --delay 50 z
sleep 2.5
copy="$work/#letter.odt.rtf#"
[ "$(autosaves)" = "#letter.odt.rtf#" ] || { echo "autosave copies after an edit:"; autosaves; exit 1; }
head -c 6 "$copy" | grep -q '^{\\u\?rtf' || { echo "the autosave copy is no RTF:"; head -c 40 "$copy"; exit 1; }
exit 0
