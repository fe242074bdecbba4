// The font-map conversion of old RTF documents whose 8-bit fonts spell
// characters through glyphs that do not match Unicode: every character is
// read in its RTF font, encoded through the registry's table of the font of
// that name (a legacy font's .lst table maps the code points such a font
// shows to the characters meant), decoded again, and written as Unicode RTF
// in the registry font whose Unicode ranges hold it.
#pragma once

#include <string>
#include <string_view>

namespace lexmere::text {

// The converted document. The font table becomes the registry's, the code
// page 1252, every \uc 1; the destinations info, colortbl, datastore,
// listtable, themedata, stylesheet, latentstyles, wgrffmtfilter,
// listoverridetable, colorschememapping, mmathPr, rsidtbl and xmlnstbl are
// copied unchanged, and so are the words that are not characters.
std::string rtf_normalize(std::string_view rtf);

}  // namespace lexmere::text
