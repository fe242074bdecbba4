#include "text/font_map_question.h"

namespace lexmere::text {

font_map_question font_map_next_question(std::string_view out) {
  font_map_question q;
  if (out.starts_with("\\??")) {
    q.kind = font_map_question::Kind::Font;
    q.font = out.substr(3);
    return q;
  }
  // The record ends the output: the writer stops at it.
  const size_t at = out.rfind("{\\?[");
  if (at == std::string_view::npos) return q;
  q.kind = font_map_question::Kind::Unreadable;
  // at + 3 is the "[", so the record runs from "[n%]" up to the preview's opening brace.
  const size_t doc = out.find('{', at + 3);
  q.record = out.substr(at + 3, doc == std::string_view::npos ? std::string_view::npos : doc - at - 3);
  const size_t name = q.record.find("] ");
  const size_t semicolon = q.record.rfind(';');
  if (doc == std::string_view::npos || name == std::string::npos || semicolon == std::string::npos || semicolon < name)
    return q;
  const std::string hex = q.record.substr(semicolon + 1);
  // At most six hex digits; an empty code still makes a Character, with no code.
  if (hex.size() > 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return q;
  q.kind = font_map_question::Kind::Character;
  q.font = q.record.substr(name + 2, semicolon - name - 2);
  if (!hex.empty()) q.code = static_cast<char32_t>(std::stoul(hex, nullptr, 16));
  // The document is the rest but the record's closing brace.
  q.preview = out.substr(doc, out.size() - doc - (out.ends_with('}') ? 1 : 0));
  // at = 70000 gives from = 4465, keeping the 65535 bytes before the record.
  const size_t from = at > kFontMapPrecedingMax ? at - kFontMapPrecedingMax : 0;
  q.preceding = out.substr(from, at - from);
  return q;
}

}  // namespace lexmere::text
