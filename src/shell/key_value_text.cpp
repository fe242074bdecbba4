/*
 * Pulls values out of "KEY = value" lines and bodies out of "{Name}" sections of a text; the two
 * readers work independently and share only trim_blanks.
 */
#include "shell/key_value_text.h"

#include "shell/paths.h"

namespace lexmere::shell {

std::string_view trim_blanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

std::vector<std::string> cfg_read_values(std::string_view text, std::string_view key, std::string_view orig) {
  std::vector<std::string> values;
  if (key.empty()) return values;
  // Values are cut from orig only when it is exactly as long as text, so the default empty orig
  // falls back to text itself.
  std::string_view source = orig.size() == text.size() ? orig : text;
  size_t pos = 0;
  while ((pos = text.find(key, pos)) != std::string_view::npos) {
    size_t start = pos;
    pos += key.size();
    // A key at offset 0 never counts, because a line feed must come directly before it.
    if (start == 0 || text[start - 1] != '\n') continue;
    size_t eq = text.find('=', start);
    if (eq == std::string_view::npos) break;
    // The span from the key to the first "=" must trim to the key: in "RECTANGLE = 1" it is
    // "RECTANGLE", so the line is skipped when key is "RECT".
    if (!equals_nocase(trim_blanks(text.substr(start, eq - start)), key)) continue;
    size_t end = text.find('\n', eq);
    if (end == std::string_view::npos) end = text.size();
    std::string_view value = source.substr(eq + 1, end - eq - 1);
    if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
    values.emplace_back(trim_blanks(value));
    pos = end;
  }
  return values;
}

std::string cfg_section(std::string_view text, std::string_view name) {
  const std::string header = "{" + std::string(name) + "}";
  size_t pos = 0;
  while ((pos = text.find(header, pos)) != std::string_view::npos) {
    size_t after = pos + header.size();
    // Only CR LF marks a line boundary here, unlike the lone line feed that cfg_read_values
    // accepts.
    bool lineStart = pos == 0 || (pos >= 2 && text.substr(pos - 2, 2) == "\r\n");
    bool lineEnd = after == text.size() || text.substr(after, 2) == "\r\n";
    if (lineStart && lineEnd) {
      size_t begin = after == text.size() ? after : after + 2;
      // The body stops at any line that starts with "{", whether or not that line is a valid
      // header.
      size_t end = text.find("\r\n{", after);
      if (end == std::string_view::npos) end = text.size();
      std::string_view body = end > begin ? text.substr(begin, end - begin) : std::string_view();
      if (body.size() >= 2 && body.substr(body.size() - 2) == "\r\n") body.remove_suffix(2);
      return std::string(body);
    }
    pos = after;
  }
  return {};
}

}  // namespace lexmere::shell
