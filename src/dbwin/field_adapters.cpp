/*
 * Connects table fields to grid drawing and editing. It covers type names, the text of a cell
 * value, and renderer closures chosen once per field from its Unicode type and the display mode. A
 * further renderer paints the pictures that a file or folder name points to. The file also
 * computes default column widths and converts editor text to and from the table. The renderers
 * capture only copied values (a flag or the folder), so they hold no reference to the table they
 * were made from.
 */
#include "dbwin/field_adapters.h"

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "shell/bridge_wrappers.h"
#include "text/lxm_codec.h"

namespace lexmere::dbwin {

namespace {
constexpr size_t kShortTextBytes = 2048;

// Field numbers outside 1..field_count() count as 'C', so field_is_unicode answers false for them.
char fieldType(const DbTable& table, int field) {
  return field >= 1 && field <= table.field_count() ? table.fields[size_t(field - 1)].type : 'C';
}

int drawText(const std::string& text, MarkupDevice& dev, const MarkupRect& rect, unsigned flags, int zoom) {
  return markup_draw_text(dev, text, rect, flags, zoom);
}
}  // namespace

std::string field_type_name(char type) {
  switch (type) {
    case kUnicodeCharType: return "Unicode character";
    case kUnicodeMemoType: return "Unicode memo";
    case 'C': return "Character";
    case 'D': return "Date";
    case 'I': return "Integer";
    case 'L': return "Logical";
    case 'M': return "Memo";
    case 'N': return "Numeric";
    case 'V': return "Variable-width";
    default: return "Unknown type";
  }
}

bool field_is_unicode(const DbTable& table, int field) {
  char t = fieldType(table, field);
  return t == kUnicodeCharType || t == kUnicodeMemoType;
}

std::string cell_short_text(const xb::Item& value) {
  if (value.isString()) return value.asString().substr(0, kShortTextBytes);
  if (value.isNil()) return {};
  std::string s = shell::prg_toStringShort(&value);
  // Leading blanks of a formatted number are stripped; a text made only of blanks becomes empty
  // through the npos case.
  if (value.isNumeric()) s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
  return s;
}

CellRenderer cell_renderer_for_field(const DbTable& table, int field, bool text_mode) {
  bool unicode = field_is_unicode(table, field);
  return [unicode, text_mode](const xb::Item& value, MarkupDevice& dev, const MarkupRect& rect, unsigned flags,
                              int zoom) {
    std::string text = cell_short_text(value);
    // Unicode fields are drawn from their bytes as UTF-8, and plain markup is added only in text
    // mode.
    if (unicode) return drawText(text, dev, rect, flags | MARKUP_UTF8 | (text_mode ? unsigned(MARKUP_PLAIN) : 0u), zoom);
    // Non-Unicode text is converted to UTF-8 only in text mode; otherwise it is drawn with the
    // caller's flags unchanged.
    if (text_mode) return drawText(text::lxm_to_utf8(text), dev, rect, flags | MARKUP_PLAIN | MARKUP_UTF8, zoom);
    return drawText(text, dev, rect, flags, zoom);
  };
}

int type_name_render(const xb::Item& value, MarkupDevice& dev, const MarkupRect& rect, unsigned flags, int zoom) {
  std::string t = cell_short_text(value);
  // The type is the value's first byte; an empty value maps to ' ', which names "Unknown type".
  return drawText(field_type_name(t.empty() ? ' ' : t[0]), dev, rect, flags | MARKUP_PLAIN | MARKUP_UTF8, zoom);
}

std::string file_reference_path(const std::string& value, const std::string& folder) {
  std::string name = value;
  std::replace(name.begin(), name.end(), '\\', '/');
  // "C:\pics\a.png" becomes "/pics/a.png", which is absolute. "a.png" under the folder "/data"
  // becomes "/data/a.png".
  if (name.size() >= 2 && g_ascii_isalpha(name[0]) && name[1] == ':') name.erase(0, 2);
  if (!name.empty() && name[0] == '/') return name;
  std::string dir = folder;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + name;
}

CellRenderer file_reference_renderer(const DbTable& table) {
  std::string folder = table.directory;
  return [folder](const xb::Item& value, MarkupDevice& dev, const MarkupRect& rect, unsigned flags, int zoom) {
    std::string name = cell_short_text(value);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty()) return 0;
    std::string path = file_reference_path(name, folder);
    // Measuring answers the fixed row height without touching the file system.
    if (flags & MARKUP_MEASURE) return kFileReferenceRowHeight;
    // Errors go to ec instead of throwing. A path that cannot be checked is treated as neither
    // file nor folder, so its name is drawn as text.
    std::error_code ec;
    MarkupRect r = rect;
    if (std::filesystem::is_regular_file(path, ec)) {
      // Without a drawing context nothing is painted, but the full row height is still answered.
      if (dev.cr) picture_paint(dev.cr, r, path);
    } else if (std::filesystem::is_directory(path, ec)) {
      std::vector<std::string> entries;
      for (const auto& e : std::filesystem::directory_iterator(path, ec)) entries.push_back(e.path().string());
      // Sorting paints a folder's pictures in path order, not in the order the directory happens
      // to give.
      std::sort(entries.begin(), entries.end());
      for (const std::string& e : entries) {
        if (r.width <= 0) break;
        if (dev.cr) picture_paint(dev.cr, r, e);
      }
    } else {
      return drawText(text::lxm_to_utf8(name), dev, rect, flags | MARKUP_PLAIN | MARKUP_UTF8, zoom);
    }
    return kFileReferenceRowHeight;
  };
}

int grid_column_default_width(const DbTable& table, int field, int stored_width, int char_width, int memo_width,
                              int zoom) {
  // A stored width of 0 counts as set; only negative widths ask for the computed default.
  if (stored_width >= 0) return stored_width;
  // With character width 8, MEMOWIDTH 50 and zoom 10, this gives 400. A narrow field gets int(400
  // / 1.7) = 235.
  int w = char_width * memo_width * zoom / 10;
  bool narrow = false;
  if (field >= 1 && field <= table.field_count()) {
    const DbField& f = table.fields[size_t(field - 1)];
    // Every 'N' field is narrow whatever its length, and so is any field of length 5 or less,
    // whatever its type.
    narrow = f.type == 'N' || f.length <= 5;
  }
  return narrow ? int(w / 1.7) : w;
}

std::optional<FieldEditText> field_edit_text(DbTable& table, int field) {
  FieldEditText out;
  std::optional<std::string> text = table.field_get_edit(field, out.type);
  if (!text) return std::nullopt;
  out.text = *text;
  out.unicode = field_is_unicode(table, field);
  out.centred = out.type == 'L';
  // Allows at least 0x20000 bytes, or half again the current text: a 200,000-byte value gets
  // 300,000.
  out.limit = std::max<size_t>(0x20000, out.text.size() * 3 / 2);
  return out;
}

bool field_edit_store(DbTable& table, long record, int field, const std::string& text) {
  std::string crlf;
  crlf.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size(); ++i) {
    // A lone LF gains a CR, while existing CR LF pairs stay as they are: "a\nb\r\nc" becomes
    // "a\r\nb\r\nc".
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) crlf += '\r';
    crlf += text[i];
  }
  return table.field_put(record, field, crlf);
}

std::vector<std::string> field_name_list(const DbTable& table, bool with_asterisk) {
  std::vector<std::string> out;
  if (with_asterisk) out.push_back("*");
  for (const DbField& f : table.fields) out.push_back(f.name);
  return out;
}

}  // namespace lexmere::dbwin
