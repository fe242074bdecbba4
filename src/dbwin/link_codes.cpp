/*
 * Builds and reads back the link codes that the header lays out, and builds the two lists the Link
 * dialog offers. link_code writes an entry and record around a text, link_preset reads them back,
 * and strip_link_codes removes the codes for display. global_link_list and local_link_list give
 * the entries whose numbers those codes carry.
 */
#include "dbwin/link_codes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace lexmere::dbwin {

std::string link_code(const LinkChoice& c, const std::string& text) {
  if (c.global) {
    std::string out = "\\X";
    // Out-of-range entries are clamped, so entry 0 is written as A. Entry 3 with record 12 gives
    // "\XC<12>text\x".
    out += char(64 + std::clamp(c.entry, 1, kMaxGlobalLinks));
    if (c.record > 0) out += "<" + std::to_string(c.record) + ">";
    return out + text + "\\x";
  }
  // Local entry 2 with record 7 gives "\X<2.7>text\x". Entry 0 with a record uses the bracket
  // form, as in "\X<0.5>".
  if (c.entry == 0 && c.record <= 0) return "\\X0" + text + "\\x";
  std::string out = "\\X<" + std::to_string(c.entry);
  if (c.record > 0) out += "." + std::to_string(c.record);
  return out + ">" + text + "\\x";
}

LinkPreset link_preset(const std::string& s, bool field_editor, int global_count,
                       const std::vector<int>& local_numbers) {
  LinkPreset p;
  if (s.empty()) return p;
  const unsigned char first = static_cast<unsigned char>(s[0]);
  auto numberAt = [&](size_t i, size_t* end) {
    char* e = nullptr;
    long n = std::strtol(s.c_str() + i, &e, 10);
    *end = size_t(e - s.c_str());
    return n;
  };
  // A letter or a digit from 1 to 9 selects a global entry: "c" and "3" both give 3. An entry past
  // the count, or past 26, gives -1.
  if (std::isalpha(first) || (first >= '1' && first <= '9')) {
    int entry = std::isalpha(first) ? int(std::toupper(first)) - 64 : first - '0';
    p.global = entry >= 1 && entry <= std::min(global_count, kMaxGlobalLinks) ? entry : -1;
    if (s.size() > 1 && s[1] == '<') {
      size_t end = 0;
      // Negative record numbers read as 0.
      p.record = std::max(0L, numberAt(2, &end));
    }
    return p;
  }
  // Locals are read only for field editors; otherwise the preset stays empty.
  if (!field_editor) return p;
  if (first == '0') {
    p.local = std::find(local_numbers.begin(), local_numbers.end(), 0) != local_numbers.end() ? 0 : -1;
    return p;
  }
  // For "<4.9" the result is local 4 if it is listed (else -1) and record 9.
  if (first == '<' && s.size() > 1 && std::isdigit(static_cast<unsigned char>(s[1]))) {
    size_t end = 0;
    int m = int(numberAt(1, &end));
    p.local = std::find(local_numbers.begin(), local_numbers.end(), m) != local_numbers.end() ? m : -1;
    if (end < s.size() && s[end] == '.') p.record = std::max(0L, numberAt(end + 1, &end));
  }
  return p;
}

std::vector<std::string> global_link_list(const xb::Item& lookup, std::vector<std::string>* paths) {
  std::vector<std::string> out;
  if (!lookup.isArray()) return out;
  for (const xb::Item& row : lookup.asArray()->items) {
    // Skipped rows take no number, so the entries stay numbered 1, 2, 3 without gaps, up to 26.
    if (int(out.size()) >= kMaxGlobalLinks) break;
    if (!row.isArray() || row.asArray()->items.size() < 2) continue;
    const auto& r = row.asArray()->items;
    std::string table = r[0].isString() ? r[0].asString() : "";
    std::string field = r[1].isString() ? r[1].asString() : "";
    out.push_back("[" + std::to_string(out.size() + 1) + "] " + field + " in " + table);
    if (paths) paths->push_back(table);
  }
  return out;
}

std::vector<std::string> local_link_list(const std::string& own_file,
                                         const std::vector<std::pair<int, std::string>>& rows,
                                         std::vector<std::string>* paths, std::vector<int>* numbers) {
  // Entry 0, the own file, always comes first. Rows with a number below 1 or no table are left
  // out.
  std::vector<std::string> out{"[0] " + own_file};
  if (paths) paths->push_back(own_file);
  if (numbers) numbers->push_back(0);
  for (const auto& [n, table] : rows) {
    if (n < 1 || table.empty()) continue;
    out.push_back("[" + std::to_string(n) + "] " + table);
    if (paths) paths->push_back(table);
    if (numbers) numbers->push_back(n);
  }
  return out;
}

std::string strip_link_codes(const std::string& m) {
  std::string out;
  for (size_t i = 0; i < m.size();) {
    if (m.compare(i, 2, "\\X") == 0) {
      i += 2;
      // After "\X", one letter or digit is dropped, then a bracketed part through its ">":
      // "\XC<12>word\x" becomes "word". An unclosed "<" drops the rest of the text.
      if (i < m.size() && std::isalnum(static_cast<unsigned char>(m[i])) && m[i] != '<') ++i;
      if (i < m.size() && m[i] == '<') {
        size_t close = m.find('>', i);
        i = close == std::string::npos ? m.size() : close + 1;
      }
      continue;
    }
    if (m.compare(i, 2, "\\x") == 0) {
      i += 2;
      continue;
    }
    if (m[i] == '\\' && i + 1 < m.size()) {
      out.append(m, i, 2);  // any other code stays whole
      i += 2;
      continue;
    }
    out += m[i++];
  }
  return out;
}

}  // namespace lexmere::dbwin
