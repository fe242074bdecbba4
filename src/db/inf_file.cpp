/*
 * Reads and edits a table's ".inf" metadata as a vector of line items and writes it back as text.
 * Blocks spanning a DBINFO START line to its DBINFO END line are found first, and their lines are
 * masked out, so key lookups and key replacements never touch free text. inf_get and inf_put
 * dispatch on the shape of the key: "DBINFO" reaches the block of the current alias set, "NAME[]"
 * reaches the indexed entries, and any other key is a plain key. The current alias set comes from
 * the AliasSet key and is never below 1. inf_write_file writes the text or removes the file, then
 * reports the file as changed.
 */
#include "db/inf_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "db/inf_versions.h"
#include "db/lxdb_patterns.h"
#include "db/table_use.h"
#include "runtime/core/error.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/rdd_codes.h"
#include "runtime/rtl/files.h"
#include "runtime/rtl/format.h"
#include "shell/paths.h"

namespace lexmere::db {

namespace {

constexpr std::string_view kDbInfo = "DBINFO";
constexpr std::string_view kBlockStart = "DBINFO START";
constexpr std::string_view kBlockEnd = "DBINFO END";
constexpr std::string_view kAliasSet = "AliasSet";

// Only space and tab count as blanks; a CR is dropped separately by isBlockEnd.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view ltrim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  return s;
}

// The prefix is compared case-insensitively, so "aliasset = 2" matches the key "AliasSet".
bool startsNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && shell::equals_nocase(s.substr(0, prefix.size()), prefix);
}

std::string_view lineOf(const xb::Item& line) { return line.str(); }

// The leading number of a text, as VAL reads it (integer part).
long leadingNumber(std::string_view s) {
  s = ltrim(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  long n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    // Once the value reaches 100000000, further digits are dropped, so "1234567890" reads
    // 123456789.
    if (n < 100000000) n = n * 10 + (c - '0');
  }
  return negative ? -n : n;
}

// A value as the text written after "KEY = ": strings as they are, numbers
// without blanks, other values as the `?` command shows them; a line break
// becomes a blank.
std::string valueText(const xb::Item& value) {
  std::string text;
  if (value.isString()) text = value.asString();
  else if (value.isNumeric()) text = xb::plainNumber(value);
  else if (!value.isNil()) text = std::string(trim(xb::displayString(value)));
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

// A DBINFO block: lines [start, end]; content between them when closed.
struct Block {
  // start is the START line, and end is the END line, or start itself when no END follows. set is
  // the number after START, and 0 when there is none.
  size_t start = 0;
  size_t end = 0;
  long set = 0;
};

// Only trailing blanks and CR are stripped, so a line with a leading blank never ends a block;
// putBlock relies on this.
bool isBlockEnd(std::string_view line) {
  while (!line.empty() && (isBlank(line.back()) || line.back() == '\r')) line.remove_suffix(1);
  return shell::equals_nocase(line, kBlockEnd);
}

std::vector<Block> blocksOf(const InfLines& lines) {
  std::vector<Block> blocks;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lineOf(lines[i]);
    if (!startsNoCase(line, kBlockStart)) continue;
    Block b;
    b.start = i;
    b.end = i;
    // "DBINFO START 2" belongs to set 2.
    b.set = leadingNumber(line.substr(kBlockStart.size()));
    for (size_t j = i + 1; j < lines.size(); ++j)
      if (isBlockEnd(lineOf(lines[j]))) {
        b.end = j;
        break;
      }
    blocks.push_back(b);
    // Scanning resumes after the block's end, so a START line inside a block is free text. A START
    // line without an END covers only itself.
    i = b.end;
  }
  return blocks;
}

// Whether each line is free text of a block (or one of its bounds).
std::vector<bool> blockLines(const InfLines& lines) {
  std::vector<bool> in(lines.size(), false);
  for (const Block& b : blocksOf(lines))
    for (size_t i = b.start; i <= b.end; ++i) in[i] = true;
  return in;
}

// The value of a plain key line; nothing when the line is not the key's.
std::optional<std::string_view> plainValue(std::string_view line, std::string_view key) {
  // After the key, only blanks may come before "=", so the key "AliasSet" matches neither
  // "AliasSetX = 1" nor "AliasSet[1] = x".
  if (key.empty() || !startsNoCase(line, key)) return std::nullopt;
  size_t i = key.size();
  while (i < line.size() && isBlank(line[i])) ++i;
  if (i >= line.size() || line[i] != '=') return std::nullopt;
  return trim(line.substr(i + 1));
}

struct Entry {
  std::string_view index;
  std::string_view value;
};

// An entry line NAME[INDEX] = value; nothing when the line is not one.
std::optional<Entry> entryOf(std::string_view line, std::string_view name) {
  // The name must be followed directly by "[", and the index runs to the first "]". "FIELD[2] =
  // NAME" gives the index "2" and the value "NAME".
  if (!startsNoCase(line, name) || line.size() <= name.size() || line[name.size()] != '[') return std::nullopt;
  size_t close = line.find(']', name.size() + 1);
  if (close == std::string_view::npos) return std::nullopt;
  size_t i = close + 1;
  while (i < line.size() && isBlank(line[i])) ++i;
  if (i >= line.size() || line[i] != '=') return std::nullopt;
  return Entry{line.substr(name.size() + 1, close - name.size() - 1), trim(line.substr(i + 1))};
}

xb::Item indexItem(std::string_view index) {
  // An index that starts with a digit becomes a number ("2a" becomes 2); any other index stays
  // text.
  if (!index.empty() && index.front() >= '0' && index.front() <= '9') return xb::num(leadingNumber(index));
  return xb::str(std::string(index));
}

// A key needs at least one character before "[]", so "[]" alone is a plain key.
bool isListKey(std::string_view key) { return key.size() > 2 && key.substr(key.size() - 2) == "[]"; }

// A missing, zero or negative AliasSet selects set 1.
long currentSet(const InfLines& lines) { return std::max(1, inf_alias_set(lines)); }

// Only the first block of the current set is read. A START line without an END gives empty text,
// and so does a set that has no block.
std::string blockText(const InfLines& lines) {
  long set = currentSet(lines);
  for (const Block& b : blocksOf(lines)) {
    if (b.set != set) continue;
    std::string text;
    for (size_t i = b.start + 1; i < b.end; ++i) {
      text += lineOf(lines[i]);
      text += "\r\n";
    }
    return text;
  }
  return {};
}

void putBlock(InfLines& lines, const xb::Item& value) {
  long set = currentSet(lines);
  std::vector<Block> blocks = blocksOf(lines);
  // The blocks are erased from the last to the first, so the line numbers of the blocks not yet
  // erased stay valid.
  for (auto b = blocks.rbegin(); b != blocks.rend(); ++b)
    if (b->set == set)
      lines.erase(lines.begin() + static_cast<long>(b->start), lines.begin() + static_cast<long>(b->end) + 1);
  std::string text = value.isString() ? value.asString() : valueText(value);
  // CRs are removed and one final LF is dropped, so "a\r\nb\r\n" becomes the lines "a" and "b"
  // with no empty line after them. Empty text only removes the set's blocks.
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  if (text.empty()) return;
  if (text.back() == '\n') text.pop_back();
  lines.push_back(xb::str(std::string(kBlockStart) + " " + std::to_string(set)));
  size_t from = 0;
  while (true) {
    size_t lf = text.find('\n', from);
    std::string line = text.substr(from, lf == std::string::npos ? std::string::npos : lf - from);
    // A line of the text that would read as the block's end keeps a
    // leading blank, so the text cannot end its block early.
    if (isBlockEnd(line)) line.insert(0, " ");
    lines.push_back(xb::str(std::move(line)));
    if (lf == std::string::npos) break;
    from = lf + 1;
  }
  lines.push_back(xb::str(std::string(kBlockEnd)));
}

void putList(InfLines& lines, std::string_view name, const xb::Item& value) {
  // Only NAME[ lines outside blocks are removed. at records where the first of them stood in the
  // lines that are kept.
  std::vector<bool> inBlock = blockLines(lines);
  std::optional<size_t> at;
  InfLines kept;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!inBlock[i] && lines[i].isString() && startsNoCase(lineOf(lines[i]), name) &&
        lineOf(lines[i]).size() > name.size() && lineOf(lines[i])[name.size()] == '[') {
      if (!at) at = kept.size();
      continue;
    }
    kept.push_back(lines[i]);
  }
  InfLines entries;
  size_t n = 0;
  for (const xb::Item& pair : value.elements()) {
    ++n;
    // A pair is {index, value}; an element that is no pair is a value.
    std::span<xb::Item> p = pair.elements();
    // n is the 1-based position of the element. An element with no index or an empty index takes
    // n, so {{"", "a"}, "b"} writes NAME[1] = a and NAME[2] = b.
    std::string indexText = pair.isArray() && !p.empty() ? valueText(p[0]) : std::string();
    if (indexText.empty()) indexText = std::to_string(n);
    xb::Item entry = pair.isArray() ? (p.size() >= 2 ? p[1] : xb::Item()) : pair;
    entries.push_back(xb::str(std::string(name) + "[" + indexText + "] = " + valueText(entry)));
  }
  // The new entries take the place of the old ones, or go at the end when there were none.
  size_t pos = at ? *at : kept.size();
  kept.insert(kept.begin() + static_cast<long>(pos), entries.begin(), entries.end());
  lines = std::move(kept);
}

void putPlain(InfLines& lines, std::string_view key, const xb::Item& value) {
  std::string text = valueText(value);
  // A value that is blank after trimming removes the line instead of writing it.
  bool remove = trim(text).empty();
  std::vector<bool> inBlock = blockLines(lines);
  for (size_t i = 0; i < lines.size(); ++i) {
    // Only the first matching line outside blocks is replaced or removed; that is the line inf_get
    // reads. The line is rewritten with the key as given, in its case.
    if (inBlock[i] || !plainValue(lineOf(lines[i]), key)) continue;
    if (remove) lines.erase(lines.begin() + static_cast<long>(i));
    else lines[i] = xb::str(std::string(key) + " = " + text);
    return;
  }
  if (!remove) lines.push_back(xb::str(std::string(key) + " = " + text));
}

}  // namespace

std::string inf_path_for(std::string_view table) {
  // The table name is trimmed and passed through file_lower before ".inf" replaces its extension.
  std::string name = xb::rdd::normalisePath(file_lower(trim(table)));
  return xb::rdd::findExisting(xb::rdd::replaceExtension(name, ".inf"));
}

InfLines inf_split(std::string_view text) {
  InfLines lines;
  if (text.empty()) return lines;
  std::vector<std::string> pieces = lxdb_split(LxdbPattern::LineBreak, text);
  // An empty last piece after a final LF is dropped, so "a\r\nb\r\n" gives two lines, not three.
  if (!pieces.empty() && pieces.back().empty() && text.back() == '\n') pieces.pop_back();
  for (std::string& p : pieces) lines.push_back(xb::str(std::move(p)));
  return lines;
}

InfLines inf_load(const std::string& path) {
  std::string text;
  if (!xb::files::readWhole(path, text)) return {};
  return inf_split(text);
}

std::string inf_text(const InfLines& lines) {
  std::string text;
  for (const xb::Item& line : lines) {
    // NIL lines are left out of the text, and other non-string lines are written through
    // valueText.
    if (line.isNil()) continue;
    text += line.isString() ? line.asString() : valueText(line);
    text += "\r\n";
  }
  return text;
}

xb::Item inf_get(const InfLines& lines, std::string_view rawKey, bool withDefault) {
  std::string_view key = trim(rawKey);
  // "DBINFO" matches in any case and returns the block of the current alias set.
  if (shell::equals_nocase(key, kDbInfo)) return xb::str(blockText(lines));
  std::vector<bool> inBlock = blockLines(lines);
  if (isListKey(key)) {
    std::string_view name = key.substr(0, key.size() - 2);
    std::vector<xb::Item> out;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (inBlock[i]) continue;
      if (auto e = entryOf(lineOf(lines[i]), name))
        out.push_back(xb::makeArray({indexItem(e->index), xb::str(std::string(e->value))}));
    }
    return xb::Item::array(std::move(out));
  }
  std::string value;
  // Only the first matching line counts, and an empty value and a missing key both give "".
  for (size_t i = 0; i < lines.size(); ++i) {
    if (inBlock[i]) continue;
    if (auto v = plainValue(lineOf(lines[i]), key)) {
      value = std::string(*v);
      break;
    }
  }
  // inf_value passes false, so it sees AliasSet as stored; inf_alias_set reads it with this
  // default.
  if (withDefault && value.empty() && shell::equals_nocase(key, kAliasSet)) value = "1";
  return xb::str(std::move(value));
}

std::string inf_value(const InfLines& lines, std::string_view key) { return inf_get(lines, key, false).asString(); }

int inf_alias_set(const InfLines& lines) {
  // A missing AliasSet reads 1, but "0" reads 0; currentSet raises that to 1.
  return static_cast<int>(leadingNumber(inf_get(lines, kAliasSet).str()));
}

std::vector<std::string> inf_entries(const InfLines& lines, std::string_view name) {
  std::vector<bool> inBlock = blockLines(lines);
  std::vector<std::string> out;
  std::string prefix = std::string(trim(name)) + "[";
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lineOf(lines[i]);
    if (inBlock[i] || !startsNoCase(line, prefix)) continue;
    // The value is taken after the first "=" and left-trimmed only, so trailing blanks stay. A
    // line without "=" is skipped.
    size_t eq = line.find('=');
    if (eq != std::string_view::npos) out.emplace_back(ltrim(line.substr(eq + 1)));
  }
  return out;
}

void inf_put(InfLines& lines, std::string_view rawKey, const xb::Item& value) {
  std::string_view key = trim(rawKey);
  // A key that is blank after trimming changes nothing.
  if (key.empty()) return;
  if (shell::equals_nocase(key, kDbInfo)) putBlock(lines, value);
  else if (isListKey(key)) putList(lines, key.substr(0, key.size() - 2), value);
  else putPlain(lines, key, value);
}

bool inf_write_file(const InfLines& lines, std::string_view file) {
  std::string path = inf_path_for(file);
  std::string text = inf_text(lines);
  bool ok = true;
  int osError = 0;
  // No lines, or only NIL lines, delete the file; a file that is already missing is not an error.
  if (text.empty()) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
      ok = false;
      osError = errno;
    }
  } else if (!xb::files::replaceContents(path, text)) {
    ok = false;
    osError = errno;
  }
  // The change is reported even when the write failed, before the run-time error is raised.
  inf_file_changed(path);
  if (!ok)
    xb::errorRT(xb::EG_WRITE, xb::rdd::EDBF_WRITE, "INF_WRITE_FILE", {},
                "Write error: cannot write the metadata file " + path + " (" + std::strerror(osError) + ")");
  return ok;
}

}  // namespace lexmere::db
