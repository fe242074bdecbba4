// ACCENTUATE, ACCLINE and RUSLET. The stress of each Cyrillic word comes
// from the analyser's ACCENT, called by name: the procedures work once the
// analyser has registered it.
#include "procs/line_rewrite.h"
#include "procs/text_procedures.h"
#include "procs/user_message.h"
#include "shell/registered_call.h"

namespace lexmere::procs {
namespace {

// The word with its stress marks; as it was when ACCENT gives no text.
std::string accent(const std::string& word) {
  const std::optional<xb::Item> r = shell::call_registered("ACCENT", {xb::str(word)});
  return r && r->isString() ? r->asString() : word;
}

// The hyphen-separated parts of a core, each stressed.
std::string accent_parts(const std::string& core) {
  std::string out;
  for (size_t from = 0;;) {
    const size_t hyphen = core.find('-', from);
    out += accent(core.substr(from, hyphen - from));
    if (hyphen == std::string::npos) return out;
    out += '-';
    from = hyphen + 1;
  }
}

std::string accent_word(const std::string& word) {
  size_t first = 0, end = word.size();
  while (first < end && !is_cyrillic_letter(static_cast<unsigned char>(word[first]))) ++first;
  while (end > first && !is_cyrillic_letter(static_cast<unsigned char>(word[end - 1]))) --end;
  if (first == end) return word;
  return word.substr(0, first) + accent_parts(word.substr(first, end - first)) + word.substr(end);
}

}  // namespace

bool is_cyrillic_letter(unsigned char c) { return (c >= 0x80 && c <= 0xAF) || (c >= 0xE0 && c <= 0xEF); }

std::string accent_line(const std::string& line) {
  std::string out;
  for (size_t from = 0; from < line.size();) {
    const size_t blank = line.find(' ', from);
    if (blank == from) {
      out += ' ';
      ++from;
      continue;
    }
    const size_t end = blank == std::string::npos ? line.size() : blank;
    out += accent_word(line.substr(from, end - from));
    from = end;
  }
  return out;
}

bool accentuate(const std::string& source, const Progress& progress) {
  if (!shell::is_registered("ACCENT")) {
    tell_user("The stress of Russian words is not available: the analyser is not installed!");
    return false;
  }
  LineRewrite rewrite;
  if (!rewrite.open(source, ".acc")) return false;
  for (uint32_t n = 1; !rewrite.in().at_end(); ++n) {
    if (!progress.proceed(n)) break;
    if (!rewrite.write_line(accent_line(rewrite.next_line()))) break;
  }
  return rewrite.finish();
}

}  // namespace lexmere::procs
