// LANGINDEX. An index of the words a book cites, by language: the book's
// text names a language ("Latin"), or a list of them ("Latin, Greek,
// Gothic"), before the words it cites, each of which holds the opening
// delimiter ("\Ipater" in italics). Every cited word gets a record
// {language, word, pages} in the reference table; a word cited again adds
// its page. Pages end at form feeds. In extract mode the language is not
// part of the key: the word, cleaned of the extract texts and commas, is.
#include <cctype>
#include <set>
#include <unordered_map>
#include <vector>

#include "procs/export_values.h"
#include "procs/filled_table.h"
#include "procs/table_names.h"
#include "procs/text_lines.h"
#include "procs/text_procedures.h"
#include "procs/text_words.h"
#include "procs/trapped.h"
#include "procs/user_message.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/target_apart.h"
#include "runtime/rdd/workarea.h"
#include "text/string_functions.h"

namespace lexmere::procs {
namespace {

// The table's structure as name, type and width, fields ending in colons; the LANGNAME and WORD
// widths are the ones kNameWidth and kWordWidth cut keys to, so a key built from text matches one
// built from a stored field.
constexpr const char* kStructure = "LANGNAME,C,20:WORD,C,50:PAGES,C,50:";
constexpr size_t kNameWidth = 20, kWordWidth = 50;

// An empty part never matches, so an empty delimiter or an empty next word counts as absent.
bool holds(const std::string& word, const std::string& part) {
  return !part.empty() && word.find(part) != std::string::npos;
}

// Truncating to the field width and trimming trailing blanks makes "pater" from the text and the
// blank-padded "pater" read back from the table give the same key.
std::string cut(std::string s, size_t width) {
  if (s.size() > width) s.resize(width);
  return trim_right_blanks(s);
}

// changed marks what store must write; recno 0 means store appends a record instead of rewriting
// one.
struct IndexEntry {
  uint32_t recno = 0;  // 0: not in the table yet
  std::string name, word, pages;
  bool changed = false;
};

class LanguageIndex {
 public:
  LanguageIndex(LangIndexItems items, std::string extract)
      : items_(std::move(items)), extract_(std::move(extract)), extract_mode_(!extract_.empty()) {}

  // Fails when any of the three fields is missing (position 0); otherwise every record becomes an
  // unchanged entry, and a key already indexed keeps its first record.
  bool load(FilledTable& table) {
    name_pos_ = table.field_position("LANGNAME");
    word_pos_ = table.field_position("WORD");
    pages_pos_ = table.field_position("PAGES");
    if (!name_pos_ || !word_pos_ || !pages_pos_) return false;
    xb::rdd::WorkArea& area = table.area();
    for (uint32_t r = 1; r <= area.recCount(); ++r) {
      if (!area.goTo(r)) return false;
      IndexEntry e{r, value_text(area.getValue(name_pos_)), value_text(area.getValue(word_pos_)),
                   value_text(area.getValue(pages_pos_)), false};
      known_.insert(xb::upperAscii(trim_blanks(e.name)));
      index_.emplace(key(e.name, e.word), entries_.size());
      entries_.push_back(std::move(e));
    }
    return true;
  }

  // Quoted text, from a word starting with an apostrophe to one ending with one, is skipped unless
  // a word in it holds the opening delimiter. For "Latin, Greek, Gothic \Ipater", Latin and Greek
  // join the list by their commas, Gothic because the next word is cited, and pater is added under
  // all three.
  void read(TextLines& text, const Progress& progress) {
    WordReader words([&text](long at, long count) { return text.read(at, count); }, text.size());
    page_ = items_.first_page;
    bool quoting = false;
    long offset = 0;
    for (std::string w = next_word(words, offset, progress); !w.empty() || offset < text.size();
         w = next_word(words, offset, progress)) {
      if (w.empty()) continue;
      // A copy of the offset, so the following word is only looked at; its form feeds are counted
      // when next_word really reads it.
      long peek = offset;
      const std::string next = words.next(peek);
      if (quoting) {
        quoting = !(holds(w, items_.opening) || ends_with_apostrophe(w));
        if (quoting || !holds(w, items_.opening)) continue;
      } else if (w[0] == '\'') {
        quoting = !ends_with_apostrophe(w.substr(1));
        continue;
      }
      if (std::isdigit(static_cast<unsigned char>(w[0])) || w == "\xda" || w == "/" || w == "?" || w == "dial.") continue;
      // A parenthesised word ends the running list unless it or the following word is a citation.
      if ((holds(w, ")") || holds(w, "(")) && !holds(w, items_.opening) && !holds(next, items_.opening)) list_.clear();
      if (holds(w, items_.opening)) {
        std::string entry = w;
        // With the closing delimiter a blank a citation is a single word; otherwise words are
        // appended until the text after the opening delimiter holds the closing one or the text
        // ends.
        if (items_.closing != " ")
          while (!holds(entry.substr(items_.opening.size()), items_.closing) && offset < text.size()) {
            const std::string more = next_word(words, offset, progress);
            if (!more.empty()) entry += " " + more;
          }
        add(entry);
      } else if (w.back() == ',') {
        list_.push_back(w.substr(0, w.size() - 1));
      } else if (!list_.empty() && holds(next, items_.opening)) {
        list_.push_back(w);
      } else {
        list_.clear();
        // Any other word clears the list and, stripped of style codes and parentheses, becomes the
        // language for later citations.
        single_ = text::extract(w, "\\C,\\c,\\B,\\b,\\I,\\i,(,)", ",");
      }
    }
  }

  // Only changed entries are written; existing records get just their PAGES rewritten, and the
  // first failing call stops the store.
  bool store(xb::rdd::WorkArea& area) {
    for (const IndexEntry& e : entries_) {
      if (!e.changed) continue;
      if (e.recno) {
        if (!area.goTo(e.recno) || !area.putValue(pages_pos_, xb::str(e.pages))) return false;
      } else if (!area.append(true) || !area.putValue(name_pos_, xb::str(e.name)) ||
                 !area.putValue(word_pos_, xb::str(e.word)) || !area.putValue(pages_pos_, xb::str(e.pages))) {
        return false;
      }
    }
    return true;
  }

 private:
  // The next word with its form feeds counted as pages and removed.
  std::string next_word(WordReader& words, long& offset, const Progress& progress) {
    std::string w = words.next(offset);
    const size_t feeds = static_cast<size_t>(std::count(w.begin(), w.end(), '\x0C'));
    if (feeds) {
      page_ += static_cast<long>(feeds);
      progress.proceed("Page " + std::to_string(page_));
      w.erase(std::remove(w.begin(), w.end(), '\x0C'), w.end());
    }
    return w;
  }

  // Trailing punctuation is skipped first, so "dixit'," counts as ending with an apostrophe.
  static bool ends_with_apostrophe(const std::string& w) {
    const size_t last = w.find_last_not_of(".,;:!?)");
    return last != std::string::npos && w[last] == '\'';
  }

  // Name "Latin" and word "pater" give "Latin\x01pater"; in extract mode the key is "pater" alone,
  // so one word cited under several languages shares one entry.
  std::string key(const std::string& name, const std::string& word) const {
    return extract_mode_ ? cut(word, kWordWidth) : trim_blanks(cut(name, kNameWidth)) + "\x01" + cut(word, kWordWidth);
  }

  // The entry as the extract mode keeps it.
  std::string cleaned(std::string entry) const {
    for (size_t from = 0; from <= extract_.size();) {
      const size_t comma = std::min(extract_.find(',', from), extract_.size());
      const std::string part = extract_.substr(from, comma - from);
      for (size_t at; !part.empty() && (at = entry.find(part)) != std::string::npos;) entry.erase(at, part.size());
      from = comma + 1;
    }
    entry.erase(std::remove(entry.begin(), entry.end(), ','), entry.end());
    if (entry.find('(') == std::string::npos) entry.erase(std::remove(entry.begin(), entry.end(), ')'), entry.end());
    return entry;
  }

  // Without a running list the last single name is used; when the table held names before, only
  // those names (trimmed, ASCII upper case) are indexed. Each citation appends its page, so a word
  // cited twice on page 7 gets "7,7".
  void add(const std::string& entry) {
    std::vector<std::string> names = list_;
    if (names.empty()) names.push_back(single_);
    const std::string word = extract_mode_ ? cleaned(entry) : entry;
    const std::string page = std::to_string(page_);
    for (const std::string& name : names) {
      if (!known_.empty() && !known_.count(xb::upperAscii(trim_blanks(name)))) continue;
      auto [it, fresh] = index_.emplace(key(name, word), entries_.size());
      if (fresh) {
        entries_.push_back(IndexEntry{0, name, word, page, true});
        continue;
      }
      IndexEntry& e = entries_[it->second];
      e.pages += "," + page;
      e.changed = true;
    }
  }

  LangIndexItems items_;
  std::string extract_;
  bool extract_mode_;
  int name_pos_ = 0, word_pos_ = 0, pages_pos_ = 0;
  long page_ = 1;
  std::vector<std::string> list_;  // the running list of language names
  std::string single_;             // the last single language name
  std::set<std::string> known_;    // the names the table held before
  std::vector<IndexEntry> entries_;
  std::unordered_map<std::string, size_t> index_;
};

}  // namespace

// The checks run in order and each failure is reported once; the reference table gets ".dbf" when
// it has no extension.
bool langindex(const LangIndexItems& items, const std::string& extract, const Progress& progress) {
  TextLines text;
  const std::string text_path = xb::rdd::findExisting(xb::rdd::normalisePath(items.text_file));
  if (items.text_file.empty() || !text.open_internal(text_path)) {
    tell_user("File not found!");
    return false;
  }
  if (items.opening.empty()) {
    tell_user("No opening delimiter specified!");
    return false;
  }
  if (items.reference_table.empty()) {
    tell_user("No reference file specified!");
    return false;
  }
  const std::string reference =
      xb::rdd::withDefaultExtension(xb::rdd::normalisePath(items.reference_table), ".dbf");
  if (const std::string clash =
          xb::rdd::targetClash(text_path, xb::rdd::FileKind::File, reference, xb::rdd::FileKind::Table);
      !clash.empty()) {
    tell_user(clash);
    return false;
  }
  LangIndexItems used = items;
  // An empty closing delimiter becomes a blank, which read treats as a one-word citation.
  if (used.closing.empty()) used.closing = " ";
  FilledTable table;
  std::string error;
  LanguageIndex index(used, extract);
  // Load, read and store run inside trapped so a thrown error becomes the message text; the table
  // is committed only after all three succeed.
  bool ok = table.open(reference, kStructure, "_SYSLANGINDEX", &error) &&
            trapped(
                [&] {
                  if (!index.load(table)) {
                    error = "it has no fields LANGNAME, WORD and PAGES";
                    return false;
                  }
                  index.read(text, progress);
                  return index.store(table.area());
                },
                &error) &&
            table.commit(&error);
  if (!ok) {
    tell_user("Cannot write the index into " + items.reference_table + (error.empty() ? std::string("!") : ": " + error));
    return false;
  }
  return true;
}

}  // namespace lexmere::procs
