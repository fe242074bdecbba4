// ACCENT: the stress marks of a word of running text, from the forms of the
// paradigms the text analysis gives for it.
#pragma once

#include "lang/legacy_text.h"

namespace lang {

// The word with display stress marks (0xB1, 0xBC) inserted after its
// stressed vowels, its case and other characters kept. A word the analyser
// does not know comes back as its analysis string (0x10 + word); a word of
// at most one vowel that takes no stress, and a word no form matches, come
// back unchanged.
LegacyText accentWord(LegacyView word);

}  // namespace lang
