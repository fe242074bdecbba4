// Reading marked-up text straight into a text writer (text_writer.h): the
// writer gets the calls the RTF reader (rtf_reader.h) makes for the RTF
// that lxm_to_rtf writes of the text with a header in the UTF-8 flavour,
// and no RTF is made. Filling a rich-edit control this way spares it
// writing and parsing the RTF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/text_writer.h"

namespace lexmere::text {

// rtf_flags are lxm_to_rtf's flags (kRtfRaw, kRtfUtf8Input, the line-end
// flags); read_flags and line_end are rtf_read's. Notes ("\N<n> ...") are
// taken out of the text into `notes` (each its marked-up body), as an
// rtf_out context takes them out; with no list they stay in the text.
void lxm_read(text_writer& writer, std::string_view text, unsigned rtf_flags, unsigned read_flags,
              std::string_view line_end, std::string& output, std::vector<std::string>* notes = nullptr);

}  // namespace lexmere::text
