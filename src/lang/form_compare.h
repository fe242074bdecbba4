// Whether two word forms may be related by shape: their sound keys (one
// sound-class letter per sound, under the configured classes) are compared
// in three degrees of strictness.
#pragma once

#include <string_view>

namespace lang {

// The test of similar-shape searches: equal keys once "H" is dropped, or a
// letter pair at the start of one key (position 1 or 2) found in the other.
bool similarShape(std::string_view form1, std::string_view form2);
// As similarShape, but the first test is only that the keys begin alike.
bool laxShape(std::string_view form1, std::string_view form2);
// The test of automatic matching: bracketed parts and hyphens dropped, "ts"
// read as "c" and "dz" as "z"; keys equal or equal in their first two
// letters, with "H" kept, then with "H" dropped.
bool strictShape(std::string_view form1, std::string_view form2);

}  // namespace lang
