// The user dictionary: words the user added from the morphology dialogs.
//
// "user.dic" in the dictionary directory, a DBF table, with the index
// "user.ntx" on RUSWORD. It is opened shared and read-write in a new work
// area under the alias "USER" and stays open between analyses.
//
//   field     type  width  content
//   RUSWORD   C     30     headword: a Russian source form, or an English
//                          word (lower case, markup removed)
//   WORDTYPE  C     100    Russian: accent code, one blank, grammatical
//                          index; English: "[ ] " + the translation
//
// Several records may hold one word (homonyms); records are only appended.
#pragma once

#include <optional>
#include <string>

#include "lang/legacy_text.h"

namespace lang {

inline constexpr int kUserWordWidth = 30, kUserTypeWidth = 100;

enum class UserDictionaryState {
  Open,          // the work area "USER" is open
  CreateFailed,  // "user.dic" could not be created
  OpenFailed,    // the shared open failed (NETERR()): the analysis is abandoned
};

// Opens the user dictionary of the directory unless a work area "USER" is
// open: both files present are opened; a missing "user.dic" is created (and
// its index built); a "user.dic" without "user.ntx" keeps its records and
// gets its index rebuilt. The selected work area stays selected.
UserDictionaryState openUserDictionary(const std::string& directory);

// The same for the callers that abandon their work when the shared open
// fails: that failure is also written to the log as an "ERROR: " line.
UserDictionaryState openUserDictionaryOrLog(const std::string& directory);

// Closes the work area "USER" when it is open (an English lookup does);
// the selected work area stays selected unless it was that one.
void closeUserDictionary();

// The records whose RUSWORD starts with the word's first three letters, as
// a dictionary block: CR LF, then trimmed RUSWORD + " " + trimmed WORDTYPE +
// CR LF per record. Nothing when the dictionary cannot be opened.
std::optional<LegacyText> userDictionaryText(const std::string& directory, LegacyView word);

// DICTWRITE: appends one record. An English word (first byte below 128)
// loses one leading and one trailing apostrophe, backquote or hyphen, its
// markup, and every byte ENGF drops; its type becomes "[ ] " + the type.
// An entry wider than its field is refused with a message, not cut.
// Answers whether the record was written; *message tells why not.
bool writeUserEntry(const std::string& directory, LegacyView word, LegacyView type, std::string* message = nullptr);

}  // namespace lang
