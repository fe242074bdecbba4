/*
 * Converts RTF files and extends font conversion tables. A chosen RTF is read, flattened,
 * normalised and written next to it as "<stem>-converted.rtf", and the outcome is shown in a
 * message box. New .lst lines can be appended to a font's table, and new table/face pairs added to
 * the WINFONT element of the configuration content in CFG. Both go through CFG_PARSE_CONTENT
 * afterwards.
 */
#include "text/font_map.h"

#include <cstdio>

#include "runtime/core/host.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "runtime/rtl/files.h"
#include "text/encoding_registry.h"
#include "text/rtf_flatten.h"
#include "text/rtf_normalize.h"
#include "text/text_log.h"

namespace lexmere::text {
namespace {

// A zero-based index into CFG.
constexpr size_t kContentSlot = 34;  // CFG[35], the configuration's content

}  // namespace

std::string font_map_output_path(std::string_view input) {
  const size_t slash = input.rfind('/');
  const size_t dot = input.rfind('.');
  // A dot counts as the extension only after the last slash: "doc.rtf" gives "doc-converted.rtf",
  // and "a.b/doc" gives "a.b/doc-converted.rtf".
  const size_t stem_end = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash) ? dot : input.size();
  return std::string(input.substr(0, stem_end)) + "-converted.rtf";
}

std::optional<std::string> font_map_ask_rtf_file() {
  xb::FileDialogRequest req;
  req.title = "Choose an RTF file";
  req.filter = "*.rtf";
  return xb::host().fileDialog(req);
}

std::optional<std::string> font_map_read_flat(const std::string& path) {
  std::string rtf;
  if (!xb::files::readWhole(path, rtf)) return std::nullopt;
  // A failed preprocess is only logged; the text is still returned.
  if (!rtf_preprocess_flat(rtf)) text_log("Endless loop in rtf_preprocess_flat().");
  return rtf;
}

bool font_map_convert_file(const std::string& path, std::string& message) {
  const std::optional<std::string> rtf = font_map_read_flat(path);
  if (!rtf) {
    message = "Cannot open file " + path;
    return false;
  }
  const std::string converted = rtf_normalize(*rtf);
  const std::string out = font_map_output_path(path);
  if (!xb::files::replaceContents(out, converted)) {
    message = "Couldn't write the output to " + out + ", close it in other application and try again.";
    return false;
  }
  // A remaining " EQ" or " eq" is taken as a sign of field constructs the conversion left as they
  // were; the file still counts as written.
  const bool fields_left = converted.find(" EQ") != std::string::npos || converted.find(" eq") != std::string::npos;
  message = "The output has been written to " + out + ".\n" +
            (fields_left ? "It seems like some \\field RTF constructs could not be processed." : "");
  return true;
}

void font_map_convert_rtf() {
  const std::optional<std::string> path = font_map_ask_rtf_file();
  if (!path) return;
  std::string message;
  const bool ok = font_map_convert_file(*path, message);
  xb::host().messageBox(message, ok ? "Lexmere" : "Lexmere error message", xb::Buttons::Ok,
                        ok ? xb::Icon::Information : xb::Icon::Error);
}

std::optional<std::string> font_map_lst_line(std::string_view target, char32_t code, bool dead_key) {
  // Targets that are empty or hold a blank, tab, "=", CR, LF or NUL are refused, since the .lst
  // reader would split the name at them.
  if (target.empty() || target.find_first_of(std::string_view(" \t=\r\n\0", 6)) != std::string_view::npos)
    return std::nullopt;
  std::string line;
  if (dead_key) line += '\x11';
  // A leading "*" would make the line a comment in a .lst table, so it is written as its escape.
  if (target[0] == '*') {
    line += "{U+002A}";
    target.remove_prefix(1);
  }
  line += target;
  char value[24];
  // Target "ab" with code 0x430 gives "ab = U+0430\r\n".
  std::snprintf(value, sizeof value, " = U+%04X\r\n", static_cast<unsigned>(code));
  line += value;
  return line;
}

bool font_map_append_lst_line(std::string_view face, std::string_view target, char32_t code, bool dead_key,
                              std::string& error) {
  const std::optional<std::string> line = font_map_lst_line(target, code, dead_key);
  if (!line) {
    error = kFontMapBadTarget;
    return false;
  }
  const encoding_font* font = encoding_find_font_by_name(face);
  if (!font || font->encoding_file.empty()) {
    error = "No conversion table for " + std::string(face);
    return false;
  }
  const std::string& path = font->encoding_file;
  std::string contents;
  // A failed read is ignored and leaves contents empty.
  xb::files::readWhole(path, contents);  // a missing file starts empty
  // A newline is added first when the file's last line has none, so the new line starts on its own
  // line.
  if (!contents.empty() && contents.back() != '\n') contents += "\r\n";
  contents += *line;
  if (!xb::files::replaceContents(path, contents)) {
    error = "Could not create " + path;
    return false;
  }
  return true;
}

bool font_map_add_table(std::string_view table, std::string_view face) {
  // Without CFG or an array at the content slot nothing is changed and false is returned.
  if (!xb::memvar::exists("CFG")) return false;
  xb::Item cfg = xb::memvar::get("CFG");
  if (cfg.arrayLen() <= kContentSlot || !cfg.elements()[kContentSlot].isArray()) return false;
  xb::Item content = cfg.elements()[kContentSlot];
  const xb::Item entry = xb::makeArray({xb::str(std::string(table)), xb::str(std::string(face))});
  bool added = false;
  for (xb::Item& element : content.elements()) {
    // Only the first element whose first item is "WINFONT" takes the entry; a non-array font list
    // there is replaced by an empty array first.
    if (element.arrayLen() < 2 || !element.elements()[0].isString() || element.elements()[0].asString() != "WINFONT")
      continue;
    xb::Item& fonts = element.elements()[1];
    if (!fonts.isArray()) fonts = xb::Item::array();
    fonts.asArray()->items.push_back(entry);
    added = true;
    break;
  }
  // With no WINFONT element, a new {"WINFONT", {entry}} element is appended.
  if (!added) content.asArray()->items.push_back(xb::makeArray({xb::str("WINFONT"), xb::makeArray({entry})}));
  font_map_reload_configuration();
  return true;
}

bool font_map_reload_configuration() {
  if (!xb::memvar::exists("CFG")) return false;
  // Returns true even when CFG_PARSE_CONTENT is not registered and nothing is reapplied.
  if (const xb::Function* apply = xb::Registry::global().find("CFG_PARSE_CONTENT")) {
    const xb::Item args[] = {xb::memvar::get("CFG")};
    xb::callFunction(*apply, args);
  }
  return true;
}

}  // namespace lexmere::text
