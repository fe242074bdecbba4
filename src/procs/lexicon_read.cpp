// LEXIC: a LEXICON text as marked-up text. Each line ends at its own
// first CR LF, lone CR or lone LF (a file pieced together on two systems
// keeps every byte and every line) and is written with CR LF; the file's
// trailing blanks go. In a line holding 0xFF, each style mark (0xFF and the code character
// after it) is taken with the next mark as a pair:
// | first | replacement | second code -> replacement          |
// |-------|-------------|-------------------------------------|
// | "_"   | \U          | -                                   |
// | "."   | \u          | -                                   |
// | "1"   | \I          | "0" \i, "2" \i\B, "3" \B            |
// | "2"   | \B          | "0" \b, "1" \b\I, "3" \I            |
// | "3"   | \I\B        | "0" \i\b, "2" \i, "1" \b            |
// | "0"   | \i\b        | -                                   |
// | other | removed     | -                                   |
// A second mark without an entry starts the next pair. A line that held
// marks ends with "\u\i\b", so no style runs on into the next line.
#include <utility>

#include "procs/legacy_conversions.h"
#include "procs/text_file_conversion.h"

namespace lexmere::procs {
namespace {

constexpr char kMark = '\xFF';
constexpr long kPiece = 1 << 16;

const char* first_of(char code) {
  switch (code) {
    case '_': return "\\U";
    case '.': return "\\u";
    case '1': return "\\I";
    case '2': return "\\B";
    case '3': return "\\I\\B";
    case '0': return "\\i\\b";
    default: return "";
  }
}

// The replacement of the second mark of a pair; nullptr when the pair has
// no such second code.
const char* second_of(char first, char second) {
  static const struct {
    char first, second;
    const char* replacement;
  } kPairs[] = {
      {'1', '0', "\\i"}, {'1', '2', "\\i\\B"}, {'1', '3', "\\B"}, {'2', '0', "\\b"}, {'2', '1', "\\b\\I"},
      {'2', '3', "\\I"}, {'3', '0', "\\i\\b"}, {'3', '2', "\\i"},   {'3', '1', "\\b"},
  };
  for (const auto& p : kPairs)
    if (p.first == first && p.second == second) return p.replacement;
  return nullptr;
}

std::string styled(const std::string& line) {
  if (line.find(kMark) == std::string::npos) return line;
  std::string out;
  // The code of a first mark that waits for its second.
  char pending = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != kMark) {
      out += line[i];
      continue;
    }
    const char code = i + 1 < line.size() ? line[++i] : '\0';
    if (pending) {
      const char first = std::exchange(pending, 0);
      if (const char* replacement = second_of(first, code)) {
        out += replacement;
        continue;
      }
    }
    out += first_of(code);
    if (code == '1' || code == '2' || code == '3') pending = code;
  }
  return out + "\\u\\i\\b";
}

}  // namespace

bool lexicon_read(const std::string& source, const std::string& target) {
  return convert_text_file(source, target, [](TextLines& in, TargetFile& out, std::string* error) {
    const long end = in.size_without_trailing_blanks();
    std::string line;
    bool after_cr = false;  // an LF now is the second half of a CR LF
    for (long pos = 0; pos < end; pos += kPiece) {
      const std::string piece = in.read(pos, std::min(kPiece, end - pos));
      for (char c : piece) {
        if (std::exchange(after_cr, false) && c == '\n') continue;
        if (c != '\r' && c != '\n') {
          line += c;
          continue;
        }
        if (!out.write(styled(line) + "\r\n", error)) return false;
        line.clear();
        after_cr = c == '\r';
      }
    }
    return line.empty() || out.write(styled(line) + "\r\n", error);
  });
}

}  // namespace lexmere::procs
