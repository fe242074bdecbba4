// The thesaurus "sense.dbf": English headwords (field 1, possibly marked
// "1", "2", "3" or "(V)" for a verb entry) with their sense classes (field
// 2, a ";"-terminated list), ordered by the index "sense". It lives in work
// area 15 under the alias SENSE, opened from the program folder or else the
// dictionary folder (configuration slot 8).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lang {

inline constexpr int kThesaurusArea = 15;

// Selects the thesaurus's area, opening the thesaurus there when the area
// does not hold it (another table may have been opened in area 15 since);
// false when no thesaurus can be opened.
bool selectThesaurus();

// The class lists of the records whose headword, markers removed, trimmed
// and in lower case, is the form; only "(V)" records for a verb. The
// thesaurus must be selected.
std::vector<std::string> thesaurusClasses(std::string_view form, bool verbOnly);

}  // namespace lang
