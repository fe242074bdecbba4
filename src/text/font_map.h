// The files and configuration the font mapping tools change: the
// "-converted.rtf" output of the font-map conversion, the .lst line that
// maps one character of a legacy font, and the configuration's WINFONT
// entry that gives a font its conversion table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lexmere::text {

// "dir/a.rtf" -> "dir/a-converted.rtf" (a name without extension gets the
// suffix appended).
std::string font_map_output_path(std::string_view input);

// Asks for the RTF file the tools work on ("Choose an RTF file", "*.rtf");
// nothing when the user cancels.
std::optional<std::string> font_map_ask_rtf_file();

// The RTF of a file, flattened (a flattening that stalls is logged and the
// text taken as it stands); nothing when the file cannot be read.
std::optional<std::string> font_map_read_flat(const std::string& path);

// Reads an RTF file, flattens it, converts it (rtf_normalize) and writes the
// result beside it; the message to show comes back in message.
bool font_map_convert_file(const std::string& path, std::string& message);

// The menu command: asks for the file through the host, converts it and
// reports in a message box.
void font_map_convert_rtf();

// Why font_map_lst_line refuses a target.
constexpr const char* kFontMapBadTarget = "A target must not be empty nor hold a blank, a tab, \"=\" or a line end";

// The .lst line "<0x11 when dead key><target> = U+XXXX\r\n" that names the
// character code in a legacy font by the marked-up text target. A target
// that begins with "*" (a comment) is written "{U+002A}..."; a target that
// is empty or holds a blank, a tab, "=", a line end or a NUL cannot be a
// name and is refused (nothing).
std::optional<std::string> font_map_lst_line(std::string_view target, char32_t code, bool dead_key);

// Appends that line to the .lst table of the registry font named face
// (found without regard to case), starting a new line first when the file
// does not end with one; the file is replaced through a temporary file.
// False with the reason in error.
bool font_map_append_lst_line(std::string_view face, std::string_view target, char32_t code, bool dead_key,
                              std::string& error);

// Gives the font face the conversion table: {table, face} is added to the
// WINFONT entry of the configuration's content (CFG[35]; a WINFONT entry is
// made when there is none) and the configuration is applied again
// (CFG_PARSE_CONTENT). The names go in as values, never into an
// expression. False when there is no configuration.
bool font_map_add_table(std::string_view table, std::string_view face);

// Applies the configuration's content again (CFG_PARSE_CONTENT), which
// rebuilds the font registry. False when there is no configuration.
bool font_map_reload_configuration();

}  // namespace lexmere::text
