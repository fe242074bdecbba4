// Entry lines of the morphological dictionaries (legacy code page).
//
// A dictionary file is a text of entry lines sorted by headword in byte
// order; every entry is preceded by CR LF (the file starts with CR LF) and
// ends at the next CR (the last one at the end of the file).
//
// Russian entry, fields separated by one blank:
//   headword       lower case, no stress marks
//   accent code    P[,E][.S] (stress.h)
//   grammar        grammatical index and free remarks in underscores,
//                  e.g. "_Р. мн._", up to byte 0x04 or the end
//   translation    optional: byte 0x04, then blank-separated words
//
// English entry: headword, one blank, the entry text: a transcription in
// square brackets, a part-of-speech mark, the translation. A leading "+"
// means the headword is written with a capital; the text from "#" on is a
// remark that is not shown.
#pragma once

#include <functional>
#include <vector>

#include "lang/legacy_text.h"

namespace lang {

inline constexpr char kTranslationMark = '\x04';

struct RussianEntry {
  LegacyView headword, accentCode, grammar, translation;
  bool hasTranslation = false;
};
RussianEntry parseRussianEntry(LegacyView entry);
// Byte 0x04 + the translation, "" when the entry has none (what the
// analysis lines show after the grammatical information).
LegacyText markedTranslation(const RussianEntry& entry);

struct EnglishEntry {
  LegacyView headword;
  LegacyView text;    // after the headword's blank, without a leading "+" and the remark
  LegacyView remark;  // from "#" on, "" when none
  bool capital = false;
};
EnglishEntry parseEnglishEntry(LegacyView entry);

// Every entry of the headword in the text, homonyms included: the key is
// CR LF + headword + blank; an entry runs from its headword to the next CR.
// When no CR follows an entry in the text, `more` (if given) is asked to
// append the next piece of the file; it answers false at the end of the
// file, and the entry then ends with the text.
std::vector<LegacyText> findEntries(LegacyText& text, LegacyView headword,
                                    const std::function<bool(LegacyText&)>& more = {});

}  // namespace lang
