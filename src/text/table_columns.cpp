// Lines of text aligned into table columns: 0x14 marks where a cell starts.
#include <algorithm>
#include <cstring>

#include "text/string_functions.h"
#include "runtime/core/blanks.h"

namespace lexmere::text {
namespace {

using uchar = unsigned char;

constexpr char kCell = '\x14';
constexpr char kProtectedBlank = '\x0B';
constexpr const char* kInvisibleStyles = "BbCcHhIiKkLlUuRrZzWwSs";

// Bytes that take no column on screen, counted unit by unit.
struct InvisibleCounter {
  std::string_view zero_width, wide_pairs;

  // The length of the unit at i and how many of its bytes are invisible.
  size_t unit(std::string_view s, size_t i, size_t* invisible) const {
    const uchar b = static_cast<uchar>(s[i]);
    *invisible = 0;
    if (b != 0 && zero_width.find(static_cast<char>(b)) != std::string_view::npos) {
      *invisible = 1;
      return 1;
    }
    if (b == '\\' && i + 1 < s.size() && s[i + 1] != '\0' && std::strchr(kInvisibleStyles, s[i + 1])) {
      *invisible = 2;
      return 2;
    }
    if (b >= 1 && b <= 7 && i + 2 < s.size()) {
      const std::string_view pair = s.substr(i + 1, 2);
      *invisible = (static_cast<uchar>(pair[0]) < 0xA1 ? 2 : 1) +
                   (!wide_pairs.empty() && wide_pairs.find(pair) != std::string_view::npos ? 1 : 0);
      return 3;
    }
    return 1;
  }
};

std::string_view last_segment(std::string_view line) {
  size_t at = line.rfind(kCell);
  return at == std::string_view::npos ? line : line.substr(at + 1);
}

}  // namespace

void tabord(std::vector<std::string>& lines, size_t first, size_t last, std::string_view zero_width,
            std::string_view wide_pairs) {
  if (lines.empty()) return;
  last = std::min(last, lines.size() - 1);
  if (first > last) return;
  const InvisibleCounter counter{zero_width, wide_pairs};

  // 1. Tabs to blanks; a single blank between words is protected.
  for (size_t k = first; k <= last; ++k) {
    std::string line;
    for (char c : lines[k]) {
      if (c == '\t')
        line += "      ";
      else
        line += c;
    }
    for (size_t i = 1; i + 1 < line.size(); ++i)
      if (line[i] == ' ' && line[i - 1] != ' ' && line[i + 1] != ' ') line[i] = kProtectedBlank;
    lines[k] = std::move(line);
  }

  // 2. The first line marks its columns where a run of blanks ends.
  std::string& head = lines[first];
  if (head.find(kCell) == std::string::npos) {
    head = std::string(1, kCell) + std::string(xb::trimSpaces(head));
    for (size_t i = 0; i + 1 < head.size(); ++i)
      if (head[i] == ' ' && head[i + 1] != ' ') head[i] = kCell;
  }

  // 3. The screen column of each mark of the first line.
  std::vector<size_t> columns;
  size_t invisible = 0;
  for (size_t i = 0; i < head.size();) {
    if (head[i] == kCell) columns.push_back(i - invisible);
    size_t inv = 0;
    i += counter.unit(head, i, &inv);
    invisible += inv;
  }

  // 4. The other lines get marks at the same screen columns.
  size_t longest = last_segment(head).size();
  for (size_t k = first + 1; k <= last; ++k) {
    std::string line(xb::trimSpaces(lines[k]));
    if (line.find(kCell) == std::string::npos) {
      line = cvtran(std::string(1, head.empty() ? ' ' : head[0]) + line);
      for (size_t column : columns) {
        size_t pos = 0, inv_total = 0;
        while (pos < line.size() && pos - inv_total < column) {
          size_t inv = 0;
          pos += counter.unit(line, pos, &inv);
          inv_total += inv;
        }
        if (pos >= line.size()) pos = line.empty() ? 0 : line.size() - 1;
        if (line.empty()) break;
        // The nearest blank at or before the column, unless a mark stands nearer.
        for (size_t j = pos + 1; j-- > 0;) {
          if (line[j] == kCell) break;
          if (line[j] == ' ') {
            line[j] = kCell;
            break;
          }
        }
      }
      std::string tidy;
      for (char c : line) {
        if (c == kCell && !tidy.empty() && tidy.back() == kCell) continue;
        if (c == ' ' && !tidy.empty() && tidy.back() == kCell) continue;
        tidy += c == kProtectedBlank ? ' ' : c;
      }
      line = std::move(tidy);
    } else {
      std::replace(line.begin(), line.end(), kProtectedBlank, ' ');
    }
    longest = std::max(longest, last_segment(line).size());
    lines[k] = std::move(line);
  }

  // 5. The first line's last cell as wide as the widest.
  const size_t head_last = last_segment(head).size();
  if (head_last < longest) head.append(longest - head_last, ' ');
  std::replace(head.begin(), head.end(), kProtectedBlank, ' ');
  if (lines[last] == std::string(1, kCell)) lines[last].clear();
}

std::string tabulate(std::string_view text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (;;) {
    size_t end = text.find('\n', at);
    std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  tabord(lines, 0, lines.size() - 1, "\x7E\xB1\xDB\xDF\xC4\xDC\xBC\xBF\xC9", "");
  std::string out;
  for (const std::string& line : lines)
    if (!line.empty()) out += line + "\r\n";
  return out;
}

std::string untabulate(std::string_view text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(at, end - at));
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == kCell) line.erase(0, 1);
    std::replace(line.begin(), line.end(), kCell, '\t');
    if (!line.empty()) out += line + "\r\n ";
  }
  return out;
}

}  // namespace lexmere::text
