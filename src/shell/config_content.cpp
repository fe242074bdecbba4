/*
 * Turns configuration lines into cfg_content. Each "KEY=value" line becomes a pair {KEY, typed
 * value}, other non-empty lines are kept as strings, and empty lines are dropped. Numeric keys go
 * through val_of, which uses the registered VAL when it answers with a number and otherwise parses
 * the leading number itself. LOOKUP tables are resolved against the directory of the file read
 * (CFG[34]), and font lines become font entries gathered under the first WINFONT pair.
 * default_cjk_font is NIL until make_default_fonts has run, so a ".tbl" font line read before then
 * yields no entry.
 */
#include "shell/config_content.h"

#include <cstdlib>

#include "runtime/core/memvar.h"
#include "shell/cfg_slots.h"
#include "shell/key_value_text.h"
#include "shell/paths.h"
#include "shell/registered_call.h"

namespace lexmere::shell {

namespace {

// The parts of text between the separators (an empty text is one part).
std::vector<std::string> split(std::string_view text, char sep) {
  std::vector<std::string> parts;
  size_t i = 0;
  // Each separator ends a part, so "a;;b" gives "a", "", "b", and a trailing ";" gives a final
  // empty part.
  while (true) {
    size_t j = text.find(sep, i);
    if (j == std::string_view::npos) {
      parts.emplace_back(text.substr(i));
      break;
    }
    parts.emplace_back(text.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

// Only ASCII letters count, so a line starting with a digit, blank or any other byte is never a
// setting, even when it holds "=".
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isFontKey(std::string_view key) { return key == "WINFONT" || key == "CJK_FONT" || key == "EXTFONT"; }

}  // namespace

xb::Item val_of(std::string_view text) {
  xb::Item arg = xb::str(std::string(text));
  if (auto r = call_registered("VAL", {arg}); r && r->isNumeric()) return *r;
  // Without the run-time library: the leading number, its decimals kept.
  std::string t(trim_blanks(text));
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  // A "." counts only inside the prefix strtod consumed. "0.05" uses 4 characters with the dot at
  // 1, giving 0.05 with 2 decimals; "5 x.y" uses 1 character with the dot at 3, giving the integer
  // 5; text with no leading number gives the integer 0.
  size_t dot = t.find('.');
  size_t used = static_cast<size_t>(end - t.c_str());
  if (dot != std::string::npos && dot < used) return xb::Item::number(v, static_cast<int>(used - dot - 1));
  return xb::Item::integer(static_cast<int64_t>(v));
}

std::string normalize_path(std::string_view value) {
  // Only the exact value "." is replaced, so "./x" stays as it is.
  if (value == ".") return current_dir();
  return std::string(value);
}

std::string resolve_path(std::string_view base, std::string_view value) {
  std::string v(value);
  while (!v.empty() && v[0] == ' ') v.erase(0, 1);
  // A non-empty v is required before v[0] is read on the next lines. With base "C:\cfg" and value
  // "tables\a.dbf", the result is "C:/cfg/tables/a.dbf".
  if (v.empty() || v.find(':') != std::string::npos) return v;
  v = path_slashes(v);
  if (v[0] == '/') return v;
  std::string b = path_slashes(base);
  if (b.empty()) return v;
  if (b.back() != '/') b += '/';
  return b + v;
}

std::string cfg_base_dir() {
  std::optional<std::string> file = cfg_get_string(CFG_FILE_READ);
  if (!file || file->empty()) return current_dir();
  std::string dir = path_dirname(path_slashes(*file));
  // The size check keeps a lone "/" whole.
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir.empty() ? current_dir() : normalize_path(dir);
}

xb::Item cfg_read_lookup(std::string_view value) {
  std::vector<xb::Item> entries;
  std::string base = cfg_base_dir();
  for (const std::string& part : split(value, ';')) {
    // Example: "a.dbf,NAME;b.dbf;" gives {{base/a.dbf, "NAME"}, {base/b.dbf, ""}}, and any fields
    // after the second are ignored.
    if (trim_blanks(part).empty()) continue;  // a trailing ";" names no table
    std::vector<std::string> fields = split(part, ',');
    std::string field = fields.size() > 1 ? fields[1] : std::string();
    entries.push_back(xb::makeArray({xb::str(resolve_path(base, fields[0])), xb::str(field)}));
  }
  return xb::Item::array(std::move(entries));
}

xb::Item default_std_font() {
  xb::MemvarObj* v = xb::memvar::find("DEFAULT_STD_FONT");
  // NIL until make_default_fonts has declared the variable.
  return v ? v->value : xb::Item();
}

xb::Item default_cjk_font() {
  xb::MemvarObj* v = xb::memvar::find("DEFAULT_CJK_FONT");
  return v ? v->value : xb::Item();
}

void make_default_fonts() {
  std::string dir = program_dir();
  xb::memvar::declarePublic("DEFAULT_STD_FONT")->value =
      xb::makeArray({xb::str(dir + "convert/standard.lst"), xb::str("Times New Roman Lxm"), xb::str("LucidaConsole Lxm")});
  xb::memvar::declarePublic("DEFAULT_CJK_FONT")->value =
      xb::makeArray({xb::num(1), xb::str(dir + "convert/big5.tbl"), xb::str("Arial Unicode MS"),
                     xb::str(dir + "fonts/big524.dbf"), xb::str("Big5")});
}

xb::Item cfg_font_entry(std::string_view key, std::string_view value) {
  std::vector<std::string> parts = split(" " + std::string(value), ',');
  // Each part is trimmed and normalised, so a part that is just "." becomes the current directory.
  for (std::string& p : parts) p = normalize_path(trim_blanks(p));
  switch (parts.size()) {
    case 1:
    case 4: return {};
    case 2:
      if (ends_with_nocase(parts[0], ".tbl")) return default_cjk_font();
      if (key == "EXTFONT") return xb::makeArray({xb::str(parts[0]), xb::str(parts[1]), xb::Item(), xb::str("extfont")});
      return xb::makeArray({xb::str(parts[0]), xb::str(parts[1])});
    case 3: return xb::makeArray({xb::str(parts[0]), xb::str(parts[1]), xb::str(parts[2])});
    default:
      // Parts after the fifth are dropped, e.g. "1, big5.tbl, Arial, big524.dbf, Big5, x" keeps
      // the first five.
      return xb::makeArray({val_of(parts[0]), xb::str(parts[1]), xb::str(parts[2]), xb::str(parts[3]), xb::str(parts[4])});
  }
}

namespace {

xb::Item typedValue(const std::string& key, const std::string& value) {
  static const char* const numbers[] = {"AUTOSAVE", "FONTSIZEMAX", "FONTSIZEMIN", "MEMOWIDTH",
                                        "RATE",     "RICHEDIT",    "VARWIDTH"};
  // key is already upper-cased by the caller, so the comparison is exact.
  for (const char* k : numbers)
    if (key == k) return val_of(value);
  // The comparison is case-sensitive: "on" or "On" gives .F.
  if (key == "NUMERIC" || key == "TOOLBAR" || key == "SYSCOLORS") return xb::lgc(value == "ON");
  if (key == "LOGLEVELS") {
    std::vector<xb::Item> levels;
    for (std::string& p : split(value, ',')) levels.push_back(xb::str(std::move(p)));
    return xb::Item::array(std::move(levels));
  }
  if (key == "LOOKUP") return cfg_read_lookup(value);
  if (key == "GUICOLORS") {
    std::vector<xb::Item> colors;
    for (const std::string& p : split(" " + value, ';')) colors.push_back(val_of(p));
    // The list is padded with NIL or cut to 14, e.g. "1;2" gives {1, 2, then NIL twelve times}.
    colors.resize(14);
    return xb::Item::array(std::move(colors));
  }
  return xb::str(normalize_path(value));
}

// The pair {"WINFONT", {...}} of the content, or nullptr.
xb::Item* winfontPair(xb::Item& content) {
  for (xb::Item& e : content.elements())
    if (e.arrayLen() == 2 && e.elements()[0].isString() && e.elements()[0].asString() == "WINFONT") return &e;
  return nullptr;
}

}  // namespace

void cfg_lines_to_content(const std::vector<std::string>& lines, xb::Item& content) {
  // Existing content is kept and appended to; a non-array is replaced by an empty array first.
  if (!content.isArray()) content = xb::Item::array();
  std::vector<xb::Item>& out = content.asArray()->items;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    size_t eq = line.find('=');
    // line[0] is safe because empty lines were skipped, and the key is the text before the first
    // "=" only.
    if (isLetter(line[0]) && eq != std::string::npos) {
      std::string key = xb::upperAscii(trim_blanks(std::string_view(line).substr(0, eq)));
      std::string value(trim_blanks(std::string_view(line).substr(eq + 1)));
      if (isFontKey(key)) {
        xb::Item entry = cfg_font_entry(key, value);
        if (xb::Item* pair = winfontPair(content)) {
          // NIL entries are dropped when they would join an existing pair, but a new pair is still
          // created for them, holding an empty list.
          if (!entry.isNil()) pair->elements()[1].asArray()->items.push_back(entry);
        } else {
          out.push_back(xb::makeArray({xb::str(key), entry.isNil() ? xb::Item::array() : xb::makeArray({entry})}));
        }
        continue;
      }
      out.push_back(xb::makeArray({xb::str(key), typedValue(key, value)}));
    } else if (line[0] == '[') {
      // A section heading holding " font]" is dropped, while its font lines are still read as
      // settings.
      if (line.find(" font]") == std::string::npos) out.push_back(xb::str(line));
    } else {
      out.push_back(xb::str(line));
    }
  }
}

}  // namespace lexmere::shell
