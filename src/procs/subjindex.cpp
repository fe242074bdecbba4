// SUBJINDEX. The list file holds one term a line, optionally followed by
// two blanks and the pages found so far ("house  3,5"); the search file's
// pages end at form feeds, the last one at the end of the file. The first
// page bears the number given. A term counts on a page when its first
// occurrence there starts the page or follows a byte below "A", "[" or
// "{", and a page is listed once (whole numbers compared: 15 does not list
// 5). The list file is replaced through a temporary file.
#include <algorithm>
#include <vector>

#include "procs/export_values.h"
#include "procs/target_file.h"
#include "procs/text_lines.h"
#include "procs/text_procedures.h"
#include "procs/user_message.h"
#include "runtime/rdd/path_util.h"
#include "text/string_functions.h"

namespace lexmere::procs {
namespace {

constexpr long kChunk = 10000;

struct Term {
  std::string text;   // as the list holds it
  std::string sought; // what is searched for
  std::vector<std::string> pages;
};

std::vector<Term> read_list(TextLines& in, bool upper) {
  std::vector<Term> terms;
  while (!in.at_end()) {
    const std::string line = trim_right_blanks(in.next());
    Term t;
    const size_t pages = line.find("  ");
    t.text = line.substr(0, pages);
    if (pages != std::string::npos) {
      const std::string list = trim_blanks(line.substr(pages));
      for (size_t from = 0; from < list.size();) {
        const size_t comma = std::min(list.find(',', from), list.size());
        const std::string page = trim_blanks(list.substr(from, comma - from));
        if (!page.empty()) t.pages.push_back(page);
        from = comma + 1;
      }
    }
    t.sought = text::cvdetran(upper ? text::lxupper(t.text) : t.text);
    terms.push_back(std::move(t));
  }
  return terms;
}

bool counts_on(const std::string& page, const std::string& term) {
  if (term.empty()) return false;
  const size_t at = page.find(term);
  if (at == std::string::npos) return false;
  if (at == 0) return true;
  const unsigned char before = static_cast<unsigned char>(page[at - 1]);
  return before < 'A' || before == '[' || before == '{';
}

// The search file's pages one by one, each with its form feed.
class Pages {
 public:
  explicit Pages(TextLines& in) : in_(in) {}
  bool next(std::string& page) {
    if (in_.at_end() && rest_.empty()) return false;
    for (size_t ff; (ff = rest_.find('\x0C')) == std::string::npos && !in_.at_end();) {
      const std::string chunk = in_.read(in_.position(), kChunk);
      if (chunk.empty()) break;
      in_.seek(in_.position() + static_cast<long>(chunk.size()));
      rest_ += chunk;
    }
    const size_t ff = rest_.find('\x0C');
    const size_t end = ff == std::string::npos ? rest_.size() : ff + 1;
    page = rest_.substr(0, end);
    rest_.erase(0, end);
    return true;
  }

 private:
  TextLines& in_;
  std::string rest_;
};

std::string prepared(std::string page, bool upper) {
  page.erase(std::remove(page.begin(), page.end(), '\x1F'), page.end());
  if (upper) {
    page = text::lxupper(page);
    std::replace(page.begin(), page.end(), '\xFF', ' ');
  }
  return page;
}

}  // namespace

bool subjindex(const std::string& list_file, const std::string& search_file, long first_page, bool upper,
               const Progress& progress) {
  const std::string list_path = xb::rdd::findExisting(xb::rdd::normalisePath(list_file));
  const std::string search_path = xb::rdd::findExisting(xb::rdd::normalisePath(search_file));
  TextLines list, search;
  if (list_file.empty() || !list.open_internal(list_path) || search_file.empty() || !search.open_internal(search_path)) {
    tell_user("File not found!");
    return false;
  }
  if (first_page == 0) {
    tell_user("The first page number must not be 0!");
    return false;
  }
  std::vector<Term> terms = read_list(list, upper);
  Pages pages(search);
  std::string page;
  for (long number = first_page; pages.next(page); ++number) {
    if (!progress.proceed("Page " + std::to_string(number))) break;
    page = prepared(std::move(page), upper);
    const std::string listed = std::to_string(number);
    for (Term& t : terms)
      if (counts_on(page, t.sought) && std::find(t.pages.begin(), t.pages.end(), listed) == t.pages.end())
        t.pages.push_back(listed);
  }
  TargetFile out;
  std::string error;
  // The list is written back in its own encoding.
  bool ok = out.create(list_path, &error) && out.write(text_start(list.encoding()), &error);
  for (const Term& t : terms) {
    std::string line = t.text;
    for (size_t i = 0; i < t.pages.size(); ++i) line += (i ? "," : "  ") + t.pages[i];
    ok = ok && out.write(encoded_text(line, list.encoding()) + "\r\n", &error);
  }
  if (!ok || !out.commit(&error)) {
    tell_user("Cannot write " + list_file + ": " + error);
    return false;
  }
  return true;
}

}  // namespace lexmere::procs
