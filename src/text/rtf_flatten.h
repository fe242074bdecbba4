// The flattening pass foreign RTF goes through before it is read: Word's
// bookmarks of the form {\*\bkmkstart BooM_...} become the character
// U+F10C, and EQ fields that overstrike characters (EQ \o(a;b)) become the
// overlaid characters one after another.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lexmere::text {

// Rewrites rtf; false when the pass stopped making progress (it never does
// on any input, but callers report it).
bool rtf_preprocess_flat(std::string& rtf);

// The replacement of one field group "{\field ...}": the characters of an
// EQ field's instruction, or nothing when the field stays as it is (another
// field, or a result group met before the instruction).
std::optional<std::string> rtf_field(std::string_view field_group);

}  // namespace lexmere::text
