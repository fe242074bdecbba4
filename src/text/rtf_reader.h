// Reading RTF: from RichEdit controls, the clipboard, files and the
// program's own RTF writer (rtf_writer.h). The reader drives a text_writer
// (text_writer.h) and understands the program's own dialect exactly: the
// style words, the blue underlined link runs, the green protected
// superscript footnote numbers, the red protected special codes and the
// UTF-8 flavour "{\urtf1". Foreign RTF is read tolerantly: the table of
// control words (rtf_control_words.h) says what to do with each word, and
// a word missing from it stays visible as "{rtf2<writer>: \word<param>}",
// placed ahead of the line the writer still holds.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/text_writer.h"

namespace lexmere::text {

// Reads rtf through the writer and appends the result to output. flags are
// the read_flags of text_writer.h; line_end ends each paragraph and row.
void rtf_read(text_writer& writer, std::string_view rtf, unsigned flags, std::string_view line_end,
              std::string& output);
// The same with the writer named "lxm" or "html"; nothing for another name.
std::optional<std::string> rtf_read(std::string_view writer_name, std::string_view rtf, unsigned flags,
                                    std::string_view line_end = "\n");
// rtf_read with the "lxm" writer.
std::string rtf_to_lxm(std::string_view rtf, unsigned flags = 0, std::string_view line_end = "\n");

}  // namespace lexmere::text
