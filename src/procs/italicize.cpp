// ITALICIZE. The words the analyser does not know are enclosed in the two
// delimiters (its SPELL); a word hyphenated at a line end is first joined
// onto the first line when the analyser knows the joined word (its
// VALIDWORD). Both are the analyser's, called by name.
#include "procs/export_values.h"
#include "procs/line_rewrite.h"
#include "procs/text_procedures.h"
#include "procs/user_message.h"
#include "shell/registered_call.h"
#include "text/string_functions.h"

namespace lexmere::procs {
namespace {

bool valid_word(const std::string& word) {
  const std::optional<xb::Item> r = shell::call_registered("VALIDWORD", {xb::str(word)});
  return r && r->isLogical() && r->asLogical();
}

// A line ending with "-" takes the first word of the next when the two
// halves make a valid word; the next line keeps the rest.
void join_hyphenated(std::string& line, std::string& next) {
  if (line.empty() || line.back() != '-' || next.empty() || !text::is_letter(next)) return;
  const std::string first = line.substr(0, line.size() - 1);
  const size_t last_word = first.rfind(' ') == std::string::npos ? 0 : first.rfind(' ') + 1;
  const size_t next_end = std::min(next.find(' '), next.size());
  const std::string second_half = next.substr(0, next_end);
  if (!valid_word(first.substr(last_word) + second_half)) return;
  line = first + second_half;
  next.erase(0, next_end);
  next.erase(0, next.find_first_not_of(' ') == std::string::npos ? next.size() : next.find_first_not_of(' '));
}

std::string spelled(const std::string& line, const std::string& opening, const std::string& closing) {
  const std::optional<xb::Item> r = shell::call_registered("SPELL", {xb::str(line), xb::str(opening), xb::str(closing)});
  return r && r->isString() ? r->asString() : line;
}

}  // namespace

bool italicize(const std::string& source, const std::string& opening, const std::string& closing,
               const Progress& progress) {
  if (!shell::is_registered("SPELL") || !shell::is_registered("VALIDWORD")) {
    tell_user("The spelling check is not available: the analyser is not installed!");
    return false;
  }
  LineRewrite rewrite;
  if (!rewrite.open(source, ".itc")) return false;
  std::string pending;  // a line read ahead for a hyphenated word
  bool have_pending = false;
  for (uint32_t n = 1; have_pending || !rewrite.in().at_end(); ++n) {
    if (!progress.proceed("Line " + std::to_string(n))) break;
    std::string line = have_pending ? std::move(pending) : rewrite.next_line();
    have_pending = false;
    if (!line.empty() && line.back() == '-' && !rewrite.in().at_end()) {
      pending = rewrite.next_line();
      have_pending = true;
      join_hyphenated(line, pending);
    }
    if (!rewrite.write_line(spelled(line, opening, closing))) break;
  }
  return rewrite.finish();
}

}  // namespace lexmere::procs
