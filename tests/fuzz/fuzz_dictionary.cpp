// The dictionaries of the language tools as their files bring them: a
// header table parsed in both layouts and every line's words looked up,
// and a block of entries searched for headwords, each entry found parsed
// as a Russian and as an English entry.
//
// Input members: 0 the header text, 1 a block of entries, 2 the headwords
// sought (one a line).
#include <algorithm>
#include <string>

#include "fuzz_target.h"
#include "lang/dictionary_entry.h"
#include "lang/dictionary_headers.h"

LEXMERE_FUZZ_TARGET(dictionary) {
  const lexmere::fuzz::Members m = lexmere::fuzz::splitMembers(input, 3);
  lexmere::fuzz::refusedOrDone([&] {
    std::string_view words = m.at(2);
    for (bool numbered : {false, true}) {
      const lang::HeaderTable table = lang::parseHeaderTable(m.at(0), 34, numbered);
      for (int line = 0; line <= 35; ++line) {
        table.line(line);
        for (lang::LegacyView word : {words.substr(0, 4), words}) {
          lang::blockOffset(table, line, word, true);
          lang::blockOffset(table, line, word, false);
          lang::offsetInLine(table, line, word);
        }
      }
    }
    std::string block(m.at(1));
    // A piece of the file at a time, as the reader asks for more.
    std::string_view rest = block;
    std::string text;
    auto more = [&](lang::LegacyText& t) {
      if (rest.empty()) return false;
      const size_t n = std::min<size_t>(rest.size(), 64);
      t.append(rest.substr(0, n));
      rest.remove_prefix(n);
      return true;
    };
    for (size_t at = 0; at < words.size();) {
      size_t end = words.find('\n', at);
      if (end == std::string_view::npos) end = words.size();
      const std::string_view headword = words.substr(at, end - at);
      at = end + 1;
      rest = block;
      text.clear();
      for (const lang::LegacyText& entry : lang::findEntries(text, headword, more)) {
        lang::markedTranslation(lang::parseRussianEntry(entry));
        lang::parseEnglishEntry(entry);
      }
    }
  });
}
